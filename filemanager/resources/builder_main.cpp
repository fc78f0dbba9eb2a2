// norp-resources OUTPUT: builds every resource of the file manager and writes the resource
// file (NORP.WKR) to OUTPUT, through a temporary file renamed into place.
#include "filemanager/resources/program_texts.h"
#include "filemanager/resources/string_table.h"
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

int Fail(const std::string& message) {
    std::fprintf(stderr, "norp-resources: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return Fail("usage: norp-resources OUTPUT");
    const std::filesystem::path output = argv[1];

    kit::TypeRegistry& types = kit::TheTypeRegistry();
    if (!kit::RegisterCoreTypes(types)) return Fail("stream types registered twice");

    kit::MemoryStream block(64 * 1024);
    kit::ResourceWriter writer(block);

    int clash = -1;
    std::unique_ptr<kit::StringList> strings =
        norp::BuildStringList(kit::KitTexts(), norp::ProgramTexts(), clash);
    if (!strings) return Fail("text id " + std::to_string(clash) + " has two different texts");
    // Until the bitmap bundle can hold it as its object 0, the list is a resource of its own.
    if (!writer.Put("Strings", *strings)) return Fail("cannot store the string list");

    if (!writer.Finish()) return Fail("cannot write the index");

    const std::vector<std::uint8_t> bytes = block.Bytes();
    std::filesystem::path temporary = output;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) return Fail("cannot write " + temporary.string());
    }
    std::error_code error;
    std::filesystem::rename(temporary, output, error);
    if (error) return Fail("cannot rename to " + output.string() + ": " + error.message());
    return 0;
}
