// Speed of the shell's GIF decoder against giflib on the same 640x480, 256-colour picture held
// in memory, both decoding every pixel into one index buffer.
#include "bench/bench_size.h"
#include "bench/paired_figures.h"
#include "shell/graphics/gif_decoder.h"
#include "shell/graphics/picture_source.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int Width = 640, Height = 480;

// ---- Our decoder ----------------------------------------------------------------------------

// Puts every row into a Width x Height index buffer at its place on the logical screen.
class BufferSink final : public wenlo::GifSink {
public:
    explicit BufferSink(std::vector<uint8_t>& pixels) : pixels_(pixels) {}
    void Transparency(bool, uint8_t) override {}
    void BeginImage(const wenlo::GifImage&) override {}
    void Row(const wenlo::GifImage& image, int32_t y, std::span<const uint8_t> indices) override {
        if (y < 0 || y >= Height || image.Left >= Width) return;
        const size_t count = std::min<size_t>(indices.size(), size_t(Width - image.Left));
        std::memcpy(pixels_.data() + size_t(y) * Width + image.Left, indices.data(), count);
    }

private:
    std::vector<uint8_t>& pixels_;
};

// Decodes every image of `bytes`; false on a decoding error.
bool DecodeOurs(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& pixels) {
    wenlo::MemoryPictureSource source(bytes);
    wenlo::GifScreen screen;
    uint64_t position = wenlo::ReadGifScreen(source, screen);
    BufferSink sink(pixels);
    for (;;) {
        const wenlo::GifStepResult step = wenlo::ReadGifStep(source, position, sink);
        if (step.Step == wenlo::GifStep::Trailer) return true;
        if (step.Step == wenlo::GifStep::Error) return false;
        position = step.NextBlock;
    }
}

// ---- giflib ---------------------------------------------------------------------------------

struct MemoryInput {
    const std::vector<uint8_t>* Bytes;
    size_t At = 0;
};

int ReadMemory(GifFileType* gif, GifByteType* out, int count) {
    auto* in = static_cast<MemoryInput*>(gif->UserData);
    const size_t n = std::min<size_t>(size_t(count), in->Bytes->size() - in->At);
    std::memcpy(out, in->Bytes->data() + in->At, n);
    in->At += n;
    return int(n);
}

// giflib's record-by-record reading, each image line by line into the buffer.
bool ReadGiflibRecords(GifFileType* gif, std::vector<uint8_t>& pixels) {
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return false;
        switch (type) {
        case IMAGE_DESC_RECORD_TYPE: {
            if (DGifGetImageDesc(gif) != GIF_OK) return false;
            const GifImageDesc& desc = gif->Image;
            if (desc.Left < 0 || desc.Top < 0 || desc.Left + desc.Width > Width ||
                desc.Top + desc.Height > Height)
                return false;
            static constexpr int Start[] = {0, 4, 2, 1}, Step[] = {8, 8, 4, 2};
            const int passes = desc.Interlace ? 4 : 1;
            for (int pass = 0; pass < passes; ++pass)
                for (int y = desc.Interlace ? Start[pass] : 0; y < desc.Height;
                     y += desc.Interlace ? Step[pass] : 1) {
                    GifPixelType* row =
                        pixels.data() + size_t(desc.Top + y) * Width + size_t(desc.Left);
                    if (DGifGetLine(gif, row, desc.Width) != GIF_OK) return false;
                }
            break;
        }
        case EXTENSION_RECORD_TYPE: {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
            while (block != nullptr)
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
            break;
        }
        case TERMINATE_RECORD_TYPE:
            return true;
        default:
            return false;
        }
    }
}

bool DecodeGiflib(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& pixels) {
    MemoryInput input{&bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&input, ReadMemory, &error);
    if (gif == nullptr) return false;
    const bool ok = ReadGiflibRecords(gif, pixels);
    DGifCloseFile(gif, &error);
    return ok;
}

// ---- The picture ----------------------------------------------------------------------------

// Runs a program with the given arguments (no shell); true when it exits with status 0.
bool Run(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A fractal plasma with flat shapes drawn over it, reduced to 256 colours by ImageMagick: the
// mix of dithered noise and long runs of a photo with drawn parts. Empty when it cannot be made.
std::vector<uint8_t> MagickPicture() {
    std::string pattern = (fs::temp_directory_path() / "gif-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return {};
    const fs::path dir = pattern;
    const fs::path file = dir / "picture.gif";
    std::vector<uint8_t> bytes;
    // Options in order: the plasma, three shapes, the reduction to 256 colours, the file.
    std::vector<std::string> arguments = {"convert", "-seed",   "7",
                                          "-size",   "640x480", "plasma:fractal"};
    static constexpr const char* Shapes[][2] = {{"#2050a0", "rectangle 40,40 300,200"},
                                                {"#f0e0c0", "circle 480,320 560,400"},
                                                {"white", "rectangle 0,440 639,479"}};
    for (const auto& shape : Shapes)
        arguments.insert(arguments.end(), {"-fill", shape[0], "-draw", shape[1]});
    arguments.insert(arguments.end(), {"-colors", "256", "+repage", file.string()});
    const bool made = Run(std::move(arguments));
    if (made) {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return bytes;
}

// The LZW codes of `pixels` with 8-bit minimum code size, clearing the table when it is full.
std::vector<uint8_t> LzwEncode(const std::vector<uint8_t>& pixels) {
    constexpr int Clear = 256, End = 257;
    std::vector<uint8_t> out;
    uint32_t buffer = 0;
    int bits = 0, size = 9, next = End + 1;
    auto emit = [&](int code) {
        buffer |= uint32_t(code) << bits;
        bits += size;
        while (bits >= 8) {
            out.push_back(uint8_t(buffer));
            buffer >>= 8;
            bits -= 8;
        }
        // The decoder adds its entry one code later, so the width grows before this step's
        // entry is added.
        if (next >= (1 << size) && size < 12) ++size;
    };
    std::vector<int16_t> child(4096 * 256, -1); // code of (prefix code, next index)
    emit(Clear);
    int current = pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        const int k = pixels[i];
        int16_t& entry = child[size_t(current) * 256 + k];
        if (entry >= 0) {
            current = entry;
            continue;
        }
        emit(current);
        if (next < 4096) {
            entry = int16_t(next++);
        } else {
            emit(Clear);
            std::fill(child.begin(), child.end(), int16_t(-1));
            next = End + 1;
            size = 9;
        }
        current = k;
    }
    emit(current);
    emit(End);
    if (bits > 0) out.push_back(uint8_t(buffer));
    return out;
}

// A 256-colour picture written here: runs and noise from a fixed generator over gradients.
std::vector<uint8_t> BuiltInPicture() {
    std::vector<uint8_t> pixels;
    pixels.reserve(size_t(Width) * Height);
    uint32_t state = 7;
    auto random = [&] { return (state = state * 1103515245u + 12345u) >> 16; };
    while (pixels.size() < size_t(Width) * Height) {
        const size_t at = pixels.size();
        const uint8_t base = uint8_t((at % Width) / 3 + (at / Width) / 2);
        const uint8_t colour = uint8_t(base + random() % 8);
        const size_t run = random() % 4 == 0 ? 1 + random() % 24 : 1;
        pixels.insert(pixels.end(), run, colour);
    }
    pixels.resize(size_t(Width) * Height);

    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    auto word = [&](uint16_t value) {
        out.push_back(uint8_t(value));
        out.push_back(uint8_t(value >> 8));
    };
    word(Width);
    word(Height);
    out.insert(out.end(), {0xF7, 0, 0}); // global table of 256 entries
    for (int i = 0; i < 256; ++i)
        out.insert(out.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
    out.push_back(0x2C);
    word(0);
    word(0);
    word(Width);
    word(Height);
    out.insert(out.end(), {0, 8}); // no local table, not interlaced; minimum code size 8
    const std::vector<uint8_t> data = LzwEncode(pixels);
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        out.push_back(uint8_t(n));
        out.insert(out.end(), data.begin() + at, data.begin() + at + n);
    }
    out.insert(out.end(), {0, 0x3B});
    return out;
}

struct Picture {
    std::vector<uint8_t> Bytes;
    std::string Label; // where the picture came from, or why there is none
    bool Usable = false;
};

// True when giflib reads a 640x480 logical screen and both decoders agree on every pixel.
bool Agree(const std::vector<uint8_t>& bytes, std::string& why) {
    std::vector<uint8_t> ours(size_t(Width) * Height), theirs(size_t(Width) * Height);
    if (bytes.size() < 10 || (bytes[6] | bytes[7] << 8) != Width ||
        (bytes[8] | bytes[9] << 8) != Height) {
        why = "not a 640x480 GIF";
        return false;
    }
    if (!DecodeGiflib(bytes, theirs)) {
        why = "giflib cannot decode it";
        return false;
    }
    if (!DecodeOurs(bytes, ours)) {
        why = "our decoder reports an error";
        return false;
    }
    if (ours != theirs) {
        why = "the decoders give different pixels";
        return false;
    }
    return true;
}

// Made once: ImageMagick's picture when it can write one that both decoders agree on,
// otherwise the built-in one.
const Picture& ThePicture() {
    static const Picture picture = [] {
        Picture made;
        std::string why;
        made.Bytes = MagickPicture();
        if (!made.Bytes.empty() && Agree(made.Bytes, why)) {
            made.Label = "ImageMagick, " + std::to_string(made.Bytes.size()) + " bytes";
            made.Usable = true;
            return made;
        }
        const std::string magickWhy =
            made.Bytes.empty() ? "ImageMagick convert unavailable" : "ImageMagick picture: " + why;
        made.Bytes = BuiltInPicture();
        if (Agree(made.Bytes, why)) {
            made.Label = "built-in encoder (" + magickWhy + "), " +
                         std::to_string(made.Bytes.size()) + " bytes";
            made.Usable = true;
        } else {
            made.Label = "no usable GIF: " + magickWhy + "; built-in picture: " + why;
        }
        return made;
    }();
    return picture;
}

template <bool (*Decode)(const std::vector<uint8_t>&, std::vector<uint8_t>&)>
void BM_Decode(benchmark::State& state) {
    const Picture& picture = ThePicture();
    if (!picture.Usable) {
        state.SkipWithError(picture.Label.c_str());
        return;
    }
    std::vector<uint8_t> pixels(size_t(Width) * Height);
    for (auto _ : state) {
        if (!Decode(picture.Bytes, pixels)) {
            state.SkipWithError("decoding failed");
            return;
        }
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Width * Height);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(picture.Bytes.size()));
    state.SetLabel(picture.Label);
}

void BM_GifDecodeOurs(benchmark::State& state) {
    BM_Decode<DecodeOurs>(state);
}
void BM_GifDecodeGiflib(benchmark::State& state) {
    BM_Decode<DecodeGiflib>(state);
}
BENCHMARK(BM_GifDecodeOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifDecodeGiflib)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// Both decoders side by side: interleaved pairs of 20 decodes each (1 in a smoke run), the
// ratio ours/giflib.
void BM_GifOursAgainstGiflib(benchmark::State& state) {
    const Picture& picture = ThePicture();
    if (!picture.Usable) {
        state.SkipWithError(picture.Label.c_str());
        return;
    }
    std::vector<uint8_t> pixels(size_t(Width) * Height);
    auto timed = [&](bool (*decode)(const std::vector<uint8_t>&, std::vector<uint8_t>&)) {
        bool ok = true;
        const double t = bench::SecondsOf([&] {
            for (int i = 0, n = bench::Sized(20, 1); i < n; ++i) {
                ok = decode(picture.Bytes, pixels) && ok;
                benchmark::DoNotOptimize(pixels.data());
                benchmark::ClobberMemory();
            }
        });
        return ok ? t : -1.0;
    };
    bench::RunPairs(
        state, bench::Sized(15, 1), [&] { return timed(DecodeOurs); },
        [&] { return timed(DecodeGiflib); });
    state.SetLabel(picture.Label);
}
BENCHMARK(BM_GifOursAgainstGiflib)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
