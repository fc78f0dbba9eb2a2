// norp-resources OUTPUT [FONT-DIRECTORY]: builds every resource of the file manager and writes the
// resource file (NORP.WKR) to OUTPUT, through a temporary file renamed into place.
#include "filemanager/app/stream_types.h"
#include "filemanager/program_types.h"
#include "filemanager/resources/program_resources.h"
#include "filemanager/resources/program_texts.h"
#include "filemanager/resources/string_table.h"
#include "filemanager/windows/tree_window.h"
#include "kit/core/core_types.h"
#include "kit/core/memory_stream.h"
#include "kit/core/resource_file.h"
#include "kit/core/string_list.h"
#include "kit/core/type_registry.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Runs one straight sequence: register the stream types, build and install the string list, store
// every resource group in a memory block, finish the index, then write the block to disk. Each
// step that can report failure ends the program through Fail with exit code 1, so the output is
// replaced only after everything before the rename has succeeded.
int Fail(const std::string& message) {
    std::fprintf(stderr, "norp-resources: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) return Fail("usage: norp-resources OUTPUT [FONT-DIRECTORY]");
    const std::filesystem::path output = argv[1];
    const std::string fontDirectory = argc == 3 ? argv[2] : "/usr/share/fonts/X11/misc";

    kit::TypeRegistry& types = kit::TheTypeRegistry();
    if (!norp::RegisterAllTypes(types)) return Fail("stream types registered twice");

    kit::MemoryStream block(64 * 1024);
    kit::ResourceWriter writer(block);

    // Receives the offending id when the kit's and the program's texts disagree; the list pointer
    // is then null.
    int clash = -1;
    std::unique_ptr<kit::StringList> strings =
        norp::BuildStringList(kit::KitTexts(), norp::ProgramTexts(), clash);
    if (!strings) return Fail("text id " + std::to_string(clash) + " has two different texts");
    // The dialogs take their titles and captions from the program's list.
    kit::InstallStringList(std::make_unique<kit::StringList>(*strings));

    std::string what;
    // From here each group writes into the same block and names what failed in the shared string;
    // the first failure ends the run.
    if (!norp::PutMenuResources(writer, what)) return Fail("cannot store " + what);
    if (!norp::PutDialogResources(writer, what)) return Fail("cannot store " + what);
    if (!norp::PutWindowResources(writer, what)) return Fail("cannot store " + what);
    if (!norp::PutAssociationResources(writer, what)) return Fail("cannot store " + what);
    if (!norp::PutPaletteResources(writer, what)) return Fail("cannot store " + what);
    if (!norp::PutFormatResources(writer, what)) return Fail("cannot store " + what);
    if (!norp::PutOperationResources(writer, what)) return Fail("cannot store " + what);
    if (!norp::PutTreeCommandResources(writer, what)) return Fail("cannot store " + what);
    if (!norp::PutSearchResources(writer, what)) return Fail("cannot store " + what);
    // The list itself moves into the bundle here and must not be used afterwards. The dialogs read
    // their texts from the installed copy, which is unaffected.
    if (!norp::PutIconsBundle(writer, std::move(strings), fontDirectory, what))
        return Fail("cannot store " + what);

    // Must follow the last stored resource and come before the bytes are taken, or the file would
    // lack its index.
    if (!writer.Finish()) return Fail("cannot write the index");

    const std::vector<std::uint8_t> bytes = block.Bytes();
    std::filesystem::path temporary = output;
    // Appended to the whole name, so NORP.WKR becomes NORP.WKR.tmp in the same directory, which
    // lets the rename replace the target in one step.
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so testing the stream only afterwards also catches a write
        // that fails at that point.
        out.close();
        if (!out) return Fail("cannot write " + temporary.string());
    }
    std::error_code error;
    std::filesystem::rename(temporary, output, error);
    if (error) return Fail("cannot rename to " + output.string() + ": " + error.message());
    return 0;
}
