#include "convert/conversion_run.h"

namespace convert {

void ConversionRun::startClick() {}

void ConversionRun::abandon() {}

}  // namespace convert
