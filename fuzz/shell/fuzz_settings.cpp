// The settings and tuning readers take whatever text is in the files; the settings must also survive
// their own round trip.
#include "shell/GlobalsU.h"
#include "shell/Settings.h"
#include "shell/Tuning.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tSettings s;
    ApplySettingsText(text, s);
    const std::string saved = FormatSettings(s);
    tSettings back;
    ApplySettingsText(saved, back);
    if (FormatSettings(back) != saved)
        std::abort();

    std::ostringstream log;
    ResetTuningValues();
    ApplyTuningText(text, log);
    const std::string lines = FormatTuningLines();
    ApplyTuningText(lines, log);
    if (FormatTuningLines() != lines)
        std::abort();
    return 0;
}
