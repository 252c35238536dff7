#include "engine/psd/pattern_fill.h"

#include <algorithm>
#include <optional>

#include "engine/io/byte_cursor.h"
#include "engine/psd/descriptor.h"

namespace engine {

void readPatternFill(ByteCursor data, PatternFill& out) {
  out = PatternFill{};
  const std::optional<DescriptorValue> settings = readVersionedDescriptor(data);
  if (!settings) return;
  const DescriptorValue& d = *settings;
  const DescriptorValue* pattern = d.find("Ptrn");
  if (!pattern || pattern->type != DescriptorValue::Type::Object) return;
  const DescriptorValue* id = pattern->find("Idnt");
  if (!id || id->type != DescriptorValue::Type::Text || id->text.empty()) return;
  out.patternId = id->text;
  // Scales and phases beyond these bounds are damage; clamping keeps the
  // texel arithmetic finite.
  out.scale = std::clamp(d.numberOr("Scl ", 100) / 100.0, 0.01, 100.0);
  if (const DescriptorValue* phase = d.find("phase"); phase && phase->type == DescriptorValue::Type::Object) {
    out.phaseX = std::clamp(phase->numberOr("Hrzn", 0), -1e6, 1e6);
    out.phaseY = std::clamp(phase->numberOr("Vrtc", 0), -1e6, 1e6);
  }
  out.present = true;
}

}  // namespace engine
