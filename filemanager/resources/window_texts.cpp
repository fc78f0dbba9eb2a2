// The texts of the tree window and its dialogs.
#include "filemanager/resources/program_texts.h"

#include <array>

namespace norp {

namespace {

// Keeps the texts of the tree window and its dialogs in one constant table and lends it out as a
// span. The dialog builders fetch them by id, and some walk a run of ids, so 11133 to 11136 become
// the four rows of the case buttons in that order; renumbering would reorder the rows. Text 11181
// serves both rename dialogs and the disk label dialog. "\x03" stands apart from "Cannot" because
// C is a hexadecimal digit and would otherwise join the escape.
constexpr std::array<kit::KitText, 47> Texts = {{
    {11002, "Set Properties for which?"},
    {11003, "Set attributes for all tagged files or just the Current file?"},
    {11130, "Display Preferences"},
    {11131, "\x04" "~F~ile Mask"},
    {11132, "Show Hidd~e~n/System"},
    {11133, "~U~nchanged"},
    {11134, "~L~owercase"},
    {11135, "Dos lo~w~ercase"},
    {11136, "Dos Ca~p~italize"},
    {11137, "Display Case"},
    {11138, "Si~z~e"},
    {11139, "D~a~te"},
    {11140, "T~i~me"},
    {11141, "Att~r~ibutes"},
    {11142, "Display Fields"},
    {11143, "~m~m-dd-yyyy"},
    {11144, "~d~d-mm-yyyy"},
    {11145, "~y~yyy-mm-dd"},
    {11146, "Display Date"},
    {11147, "~N~ame"},
    {11148, "E~x~tension"},
    {11149, "~S~ize"},
    {11150, "Date/~T~ime"},
    {11151, "~O~/S order"},
    {11152, "Sort By"},
    {11153, "As~c~ending"},
    {11154, "Descendin~g~"},
    {11155, "Sort Direction"},
    {11156, "Window resize and mo~v~e options"},
    {11157, "Hide window (show wire frame only)"},
    {11158, "Show window (wire frame move)"},
    {11159, "Keep window visible"},
    {11170, "Create new directory"},
    {11171, "Parent: %s"},
    {11172, "~D~irectory Name"},
    {11180, "Rename Directory"},
    {11181, "'%s' to "},
    {11182, "Rename File"},
    {11195, "Copy Directory"},
    {11196, "Set Disk Label"},
    {11400, "<no files>"},
    {11416, "\x03Unable to read attributes from this file!"},
    {11417, "\x03'%s' cannot be copied to itself"},
    {11441, "\x03" "Cannot change the properties of the root directory!"},
    {11446, "\x03The selected directory contains too many files. Only the first 65,520 files "
            "are being displayed."},
    {11464, "~D~isplay options..."},
}};

} // namespace

// The span points into the table itself, which lasts for the whole run, so callers need not copy
// it.
std::span<const kit::KitText> WindowTexts() {
    return Texts;
}

} // namespace norp
