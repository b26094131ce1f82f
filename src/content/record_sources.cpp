/*
 * Holds one source pointer per engine context, null until set. Setter and getter share a reference
 * to that slot, so a later set replaces the earlier source.
 */
#include "content/record_sources.h"

#include "engine/engine_service.h"

namespace brivo {
namespace {
struct InstalledSource {
  RecordAssetSource* source = nullptr;
};
RecordAssetSource*& Slot() { return CurrentService<InstalledSource>().source; }
}  // namespace

RecordAssetSource::~RecordAssetSource() = default;

void SetRecordAssetSource(RecordAssetSource* source) { Slot() = source; }
RecordAssetSource* GetRecordAssetSource() { return Slot(); }

}  // namespace brivo
