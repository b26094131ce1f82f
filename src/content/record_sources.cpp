#include "content/record_sources.h"

namespace brivo {
namespace {
RecordAssetSource* g_source = nullptr;
}

RecordAssetSource::~RecordAssetSource() = default;

void SetRecordAssetSource(RecordAssetSource* source) { g_source = source; }
RecordAssetSource* GetRecordAssetSource() { return g_source; }

}  // namespace brivo
