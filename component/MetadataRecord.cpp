#include "component/MetadataRecord.h"

namespace telo::component {

namespace {

void Add(CFLV_ScriptData& data, const OLECHAR* name, const UniqueVariant& value) {
  data.AddItem(name, value.get(), -1);
}

}  // namespace

std::unique_ptr<CFLV_ScriptData> MetadataRecord::Build() const {
  auto data = std::make_unique<CFLV_ScriptData>();
  data->SetName(OLESTR("onMetaData"));
  Add(*data, OLESTR("duration"), UniqueVariant::Double(durationSeconds));
  Add(*data, OLESTR("width"), UniqueVariant::Int(width));
  Add(*data, OLESTR("height"), UniqueVariant::Int(height));
  Add(*data, OLESTR("videodatarate"), UniqueVariant::Double(videoDataRate));
  Add(*data, OLESTR("framerate"), UniqueVariant::Double(frameRate));
  Add(*data, OLESTR("videocodecid"), UniqueVariant::Int(videoCodecId));
  Add(*data, OLESTR("audiodatarate"), UniqueVariant::Double(audioDataRate));
  Add(*data, OLESTR("audiodelay"), UniqueVariant::Double(0.0));
  Add(*data, OLESTR("audiocodecid"), UniqueVariant::Int(audioCodecId));
  return data;
}

}  // namespace telo::component
