// The file manager's own texts, by string-list id.
#include "filemanager/resources/program_texts.h"

#include <array>

namespace norp {

namespace {

// Start-up, shut-down and configuration texts.
constexpr std::array<kit::KitText, 13> StartupTexts = {{
    {10049, "Restoring the Desktop..."},
    {10050, "Reading configuration file..."},
    {10051, "Initializing system resources..."},
    {10052, "Scanning system for valid drives..."},
    {11411, "\x03Unable to detect any valid drives!"},
    {11421, "\x03"
            "Error %d writing config file"},
    {11422, "\x03Invalid configuration file!\x0d\x03Using system default settings."},
    {11427, "\x03Unable to initialize resources.\x0d\x03Program Halted"},
    {11428, "\x0d\x0a -----------------------------\x0d\x0a  Type EXIT to return to NORP "
            "\x0d\x0a -----------------------------\x0d\x0a"},
    {11445, "\x03This program requires a video system capable of at least a 640 x 400 x 256 "
            "graphics mode"},
    {11461, "\x03There is not enough memory to complete this operation."},
    {11462, "\x03The directory specified in your 'NORP' environment variable - '%s' does not "
            "exist. Using the exe directory and 'NORP.CFG' instead."},
    {11463, "\x03The '%s' configuration file does not exist - using default values."},
}};

} // namespace

// The span points into a constant table with static storage, so it stays valid for the whole run
// and nothing is copied. Texts with %d or %s need matching arguments wherever they are formatted.
// In 11421 the literal is split after \x03 because the E of "Error" is a hex digit and would
// otherwise be read as part of the escape.
std::span<const kit::KitText> ProgramTexts() {
    return StartupTexts;
}

} // namespace norp
