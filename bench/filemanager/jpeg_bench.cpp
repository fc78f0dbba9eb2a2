// A 12-megapixel JPEG (4000 x 3000, made by cjpeg from a generated picture) decoded and
// quantised to 239 colours: the program's loader against `djpeg -colors 239` on the same file
// in the same run. The goal is within 1.1 times djpeg's time; djpeg's figure includes
// starting the process and writing its BMP to /dev/null.
#include "filemanager/viewers/jpeg_image.h"
#include "kit/core/memory_stream.h"

#include "bench/bench_size.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Two benchmarks share one fixture, built the first time either asks for it: it draws a picture as
// a PPM, has cjpeg compress it, and keeps the JPEG both as a file and as bytes. The loader reads
// the bytes through a memory stream, so no file access enters its figure, while djpeg is started
// by a shell command on the file. If mkdtemp or cjpeg fails, the program aborts before anything is
// timed.
const int Width = bench::Sized(4000, 400), Height = bench::Sized(3000, 300);

struct Fixture {
    std::filesystem::path Dir;
    std::filesystem::path Jpeg;
    std::vector<std::uint8_t> Bytes;

    Fixture() {
        std::string dir =
            (std::filesystem::temp_directory_path() / "norp-jpeg-bench-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so Dir can be taken from the
        // string only after this call.
        if (::mkdtemp(dir.data()) == nullptr) std::abort();
        Dir = dir;
        const auto ppm = Dir / "source.ppm";
        Jpeg = Dir / "picture.jpg";
        {
            std::ofstream out(ppm, std::ios::binary);
            out << "P6\n" << Width << " " << Height << "\n255\n";
            std::vector<char> row(Width * 3);
            std::uint32_t noise = 1;
            for (int y = 0; y < Height; ++y) {
                for (int x = 0; x < Width; ++x) {
                    // The seed is fixed, so every run compresses the same picture. Bits 16 to 20
                    // are used, giving 0 to 31, because the low bits of such a generator repeat
                    // after a few steps.
                    noise = noise * 1103515245u + 12345u;
                    const int n = static_cast<int>((noise >> 16) & 31);
                    // The mask wraps the sum into a byte: at x = 3999 with n = 31 it is 249 + 31 =
                    // 280, stored as 24.
                    row[x * 3] = static_cast<char>((x / 16 + n) & 255);
                    row[x * 3 + 1] = static_cast<char>((y / 12 + (x / 50) * 7) & 255);
                    row[x * 3 + 2] = static_cast<char>(((x + y) / 20 + n) & 255);
                }
                out.write(row.data(), std::streamsize(row.size()));
            }
        }
        const std::string command =
            "cjpeg -quality 90 -outfile '" + Jpeg.string() + "' '" + ppm.string() + "'";
        if (std::system(command.c_str()) != 0) std::abort();
        std::filesystem::remove(ppm);
        std::ifstream in(Jpeg, std::ios::binary);
        Bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ~Fixture() {
        std::error_code ignored;
        // The error_code overload reports a failure instead of throwing, which a destructor must
        // not do.
        std::filesystem::remove_all(Dir, ignored);
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void BM_LoaderDecodeQuantise(benchmark::State& state) {
    Fixture& f = TheFixture();
    for (auto _ : state) {
        kit::MemoryStream stream(std::span<const std::uint8_t>(f.Bytes.data(), f.Bytes.size()));
        auto bitmap = norp::OpenJpegStream(stream);
        if (bitmap->Status != kit::BitmapOk) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(bitmap->Row(Height - 1)[0]);
    }
}
BENCHMARK(BM_LoaderDecodeQuantise)->Unit(benchmark::kMillisecond)->MinTime(bench::MinSeconds(3.0));

void BM_DjpegColors239(benchmark::State& state) {
    Fixture& f = TheFixture();
    const std::string command =
        "djpeg -colors 239 -bmp -outfile /dev/null '" + f.Jpeg.string() + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("djpeg failed");
}
BENCHMARK(BM_DjpegColors239)->Unit(benchmark::kMillisecond)->MinTime(bench::MinSeconds(3.0));

} // namespace
