#pragma once
// The optional help for children who cannot read: caption files (.vtt beside a clip or a
// narration) and the quiz's option pictures.
#include "validation/week_validator.h"

namespace brivo {
void CheckReadingAids(int week, WeekContent& content, ValidationReport& report);
}  // namespace brivo
