#pragma once
// Client settings; the manager makes them with these values and never reads them from a file.
#include <tuple>

#include "content/generic_serializer.h"
#include "content/record.h"

namespace brivo {

struct ClientSettings : GenericSerializerAsset<ClientSettings> {
  static constexpr const char* kXmlName = "ClientSettings";

  int DefaultWeek = 1;   // only logged
  bool ShowMouse = true;  // whether the pointer cursor is visible

  static constexpr auto Fields() {
    return std::tuple{record::Field("DefaultWeek", &ClientSettings::DefaultWeek),
                      record::Field("ShowMouse", &ClientSettings::ShowMouse)};
  }
};

}  // namespace brivo
