// Diskette images from outside. The input patches a sound 360 KB image (a label, files with
// short and long names, a directory with a file in it): each three bytes put one byte at an
// offset in the first 64 KB, where the boot record, the FATs, the root and the first clusters
// are. The patched image is mounted through the FAT12 file services, which then list every
// directory, read every file, and write, rename, make, remove and erase entries on it. Must
// never crash or hang.
#include "platform/fat/fat_volume.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

using namespace platform;
using fat::FatVolume;
using fat::Parts;

namespace {

constexpr std::size_t ImageBytes = 720 * 512;

void Put16(std::vector<std::uint8_t>& b, std::size_t at, unsigned v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

// A blank 360 KB diskette: 2 sectors a cluster, 2 FATs of 2 sectors, 112 root entries.
std::vector<std::uint8_t> BlankImage() {
    std::vector<std::uint8_t> b(ImageBytes, 0);
    const std::uint8_t jump[3] = {0xEB, 0x3C, 0x90};
    std::memcpy(&b[0], jump, 3);
    std::memcpy(&b[3], "FUZZDISK", 8);
    Put16(b, 0x0B, 512);
    b[0x0D] = 2;
    Put16(b, 0x0E, 1);
    b[0x10] = 2;
    Put16(b, 0x11, 112);
    Put16(b, 0x13, 720);
    b[0x15] = 0xFD;
    Put16(b, 0x16, 2);
    Put16(b, 0x18, 9);
    Put16(b, 0x1A, 2);
    b[0x26] = 0x29;
    std::memcpy(&b[0x2B], "NO NAME    FAT12   ", 19);
    b[510] = 0x55;
    b[511] = 0xAA;
    for (std::size_t fat = 512; fat < 512 + 2 * 1024; fat += 1024) {
        b[fat] = 0xFD;
        b[fat + 1] = 0xFF;
        b[fat + 2] = 0xFF;
    }
    return b;
}

bool WriteImage(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

std::vector<std::uint8_t> ReadImage(const std::string& path) {
    std::vector<std::uint8_t> bytes(ImageBytes);
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return {};
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    return bytes;
}

void MakeFile(FatVolume& v, const Parts& path, const std::string& content) {
    dos::File f;
    if (v.Open(path, dos::Mode::ReadWrite, dos::Create::CreateOrTruncate, 0x20, f) != 0)
        return;
    std::size_t done = 0;
    f.Write(content.data(), content.size(), done);
    f.Close();
}

struct Fixture {
    std::string path;
    std::vector<std::uint8_t> base; // the sound image with its files

    Fixture() {
        char name[] = "/tmp/fat_image_fuzz_XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0)
            std::abort();
        ::close(fd);
        path = name;
        if (!WriteImage(path, BlankImage()))
            std::abort();
        {
            FatVolume v(path, 'A', false, nullptr);
            v.SetLabel("FUZZ DISK");
            MakeFile(v, {"HELLO.TXT"}, "hello, diskette\n");
            MakeFile(v, {"A longer name.text"}, std::string(3000, 'x'));
            v.MakeDir({"SUB"});
            MakeFile(v, {"SUB", "inner file.dat"}, std::string(1100, 'y'));
            MakeFile(v, {"EMPTY"}, "");
        }
        base = ReadImage(path);
        if (base.size() != ImageBytes)
            std::abort();
    }
    ~Fixture() { ::unlink(path.c_str()); }
};

// Lists dir and what is below it (a few levels), reading every file to its end.
void Walk(FatVolume& v, const Parts& dir, int depth) {
    dos::Search search;
    dos::SearchRec rec;
    std::vector<dos::SearchRec> found;
    for (dos::Err e = v.FindFirst(dir, "*.*", 0x3F, search, rec); e == 0 && found.size() < 64;
         e = v.FindNext(search, rec))
        found.push_back(rec);
    for (const dos::SearchRec& r : found) {
        if (r.name == "." || r.name == "..")
            continue;
        Parts path = dir;
        path.push_back(r.name);
        std::uint8_t attr = 0;
        v.GetAttributes(path, attr);
        dos::HostId id;
        v.Identity(path, id);
        if (r.attr & 0x10) {
            if (depth < 4)
                Walk(v, path, depth + 1);
            continue;
        }
        dos::File f;
        if (v.Open(path, dos::Mode::Read, dos::Create::OpenExisting, 0, f) != 0)
            continue;
        char buffer[700];
        std::size_t done = 0;
        for (int i = 0; i < 64 && f.Read(buffer, sizeof buffer, done) == 0 && done > 0; ++i) {
        }
        f.Close();
    }
}

void Change(FatVolume& v) {
    std::uint64_t total = 0, free = 0;
    v.FreeSpace(total, free);
    std::string label;
    v.GetLabel(label);
    MakeFile(v, {"NEW FILE.TXT"}, std::string(1500, 'n'));
    {
        dos::File f;
        if (v.Open({"HELLO.TXT"}, dos::Mode::ReadWrite, dos::Create::OpenExisting, 0, f) == 0) {
            std::uint64_t at = 0;
            f.Seek(2000, dos::Whence::Begin, at);
            std::size_t done = 0;
            f.Write("grown", 5, done);
            f.SetSize(10);
            f.Close();
        }
    }
    v.Rename({"A longer name.text"}, {"RENAMED.TXT"});
    v.Rename({"SUB", "inner file.dat"}, {"SUB", "Inner File.DAT"});
    v.MakeDir({"SUB", "DEEPER"});
    v.RemoveDir({"SUB", "DEEPER"});
    v.SetAttributes({"EMPTY"}, 0x01);
    v.Erase({"HELLO.TXT"});
    v.Erase({"NEW FILE.TXT"});
    v.Replace({"RENAMED.TXT"}, {"EMPTY"}, true);
    dos::File temp;
    Parts made;
    if (v.CreateTemp({"SUB"}, "TMP", temp, made, 0) == 0)
        temp.Close();
    v.SetLabel("");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture;
    std::vector<std::uint8_t> image = fixture.base;
    for (std::size_t i = 0; i + 3 <= size; i += 3)
        image[std::size_t(data[i] | data[i + 1] << 8)] = data[i + 2];
    // A last byte alone cuts the image short (in sectors), so truncated images are met too.
    if (size % 3 == 1)
        image.resize(std::size_t(data[size - 1]) * 512 * 3);
    if (!WriteImage(fixture.path, image))
        return 0;
    FatVolume volume(fixture.path, 'A', false, nullptr);
    Walk(volume, {}, 0);
    Change(volume);
    Walk(volume, {}, 0);
    return 0;
}
