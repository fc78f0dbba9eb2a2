// JpegImage: the decode through libjpeg's classic interface. The decode runs in one C-style
// function whose locals are all trivial: the library's fatal exit (and the loader's own
// failures) jump back to it with longjmp, and no C++ object is alive across that jump. The
// state of a decode lives in one block from calloc that is freed before the loader returns.
#include "filemanager/viewers/jpeg_image.h"

#include "filemanager/app/message_box.h"
#include "filemanager/viewers/jpeg_errors.h"
#include "kit/core/stream.h"
#include "kit/gfx/cp437_text.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
// The library's error and warning codes and the macros that raise them.
#include <jerror.h>

namespace norp {

namespace {

// The source manager: libjpeg's record first, then the program's stream and the block.
struct StreamSourceManager {
    jpeg_source_mgr pub;
    kit::Stream* stream;
    JOCTET* buffer;
    boolean startOfFile;
};

// The error manager: libjpeg's record and the point the fatal exit returns to.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf savedFrame;
};

// One decode's state; every member is trivial, so the block may be abandoned by longjmp.
struct DecodeState {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    JpegImage* image;
    kit::Stream* stream;
    kit::PaletteBlock* entries;
    JSAMPARRAY colormap; // rows made from the picture's own palette (a re-decode), or nil
    int colormapEntries;
    bool libraryError;      // the fatal exit came from the library
    const char* ownFailure; // the loader's own reason, when it took the fatal path itself
    int failureStatus;
};

// The stream's read: how many bytes it delivered (0 once it has failed or met the end).
std::size_t ReadStreamBlock(kit::Stream& stream, JOCTET* buffer, std::size_t count) {
    if (!stream.Ok()) return 0;
    const std::int64_t before = stream.GetPos();
    stream.Read(buffer, count);
    const std::int64_t got = stream.GetPos() - before;
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

// --- Source manager ---------------------------------------------------------------------

void InitSource(j_decompress_ptr cinfo) {
    reinterpret_cast<StreamSourceManager*>(cinfo->src)->startOfFile = TRUE;
}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<StreamSourceManager*>(cinfo->src);
    std::size_t n = ReadStreamBlock(*src->stream, src->buffer, JpegInputBlock);
    if (n == 0) {
        if (src->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // A fake end-of-image marker lets the library finish with what it has.
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = n;
    src->startOfFile = FALSE;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
    auto* src = reinterpret_cast<StreamSourceManager*>(cinfo->src);
    if (count <= 0) return;
    std::size_t left = static_cast<std::size_t>(count);
    while (left > src->pub.bytes_in_buffer) {
        left -= src->pub.bytes_in_buffer;
        FillInputBuffer(cinfo);
    }
    src->pub.next_input_byte += left;
    src->pub.bytes_in_buffer -= left;
}

void TermSource(j_decompress_ptr) {}

// Gives the decompressor the stream source (made once, in the permanent pool).
void UseStreamSource(j_decompress_ptr cinfo, kit::Stream* stream) {
    if (cinfo->src == nullptr) {
        auto* src = static_cast<StreamSourceManager*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(StreamSourceManager)));
        src->buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, JpegInputBlock));
        cinfo->src = &src->pub;
    }
    auto* src = reinterpret_cast<StreamSourceManager*>(cinfo->src);
    src->pub.init_source = InitSource;
    src->pub.fill_input_buffer = FillInputBuffer;
    src->pub.skip_input_data = SkipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = TermSource;
    src->stream = stream;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
}

// --- Error manager ----------------------------------------------------------------------

void JpegOutputMessage(j_common_ptr cinfo) {
    if (!JpegErrorDeviceOpen()) return;
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    WriteJpegErrorLine(text);
}

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
    auto* state = static_cast<DecodeState*>(cinfo->client_data);
    state->libraryError = true;
    state->failureStatus = kit::BitmapInvalid;
    std::longjmp(state->err.savedFrame, 1);
}

// The loader's own failure: the same way out as the library's, with its own reason.
[[noreturn]] void LoaderFailure(DecodeState* state, const char* reason, int status) {
    state->libraryError = false;
    state->ownFailure = reason;
    state->failureStatus = status;
    std::longjmp(state->err.savedFrame, 1);
}

void FreeColormap(DecodeState* state) {
    if (state->colormap == nullptr) return;
    for (int c = 0; c < 3; ++c)
        std::free(state->colormap[c]);
    std::free(state->colormap);
    state->colormap = nullptr;
}

// Rows of the picture's palette for the library to quantise to (a re-decode).
bool MakeColormap(DecodeState* state, const kit::BitmapPalette& palette) {
    const int count = palette.Count();
    state->colormap = static_cast<JSAMPARRAY>(std::calloc(3, sizeof(JSAMPROW)));
    if (state->colormap == nullptr) return false;
    for (int c = 0; c < 3; ++c) {
        state->colormap[c] = static_cast<JSAMPROW>(std::calloc(count > 0 ? count : 1, 1));
        if (state->colormap[c] == nullptr) return false;
    }
    for (int i = 0; i < count; ++i) {
        const kit::ColorEntry& e = palette.Entries()[i];
        state->colormap[0][i] = e.R;
        state->colormap[1][i] = e.G;
        state->colormap[2][i] = e.B;
    }
    state->colormapEntries = count;
    return true;
}

// The library's colour map into the palette entries (flag 90h); grey maps give equal r, g, b.
void CopyPalette(DecodeState* state) {
    jpeg_decompress_struct& cinfo = state->cinfo;
    const int count = cinfo.actual_number_of_colors < 256 ? cinfo.actual_number_of_colors : 256;
    const bool colour = cinfo.out_color_components == 3;
    for (int i = 0; i < count; ++i) {
        kit::ColorEntry& e = (*state->entries)[i];
        e.R = cinfo.colormap[0][i];
        e.G = cinfo.colormap[colour ? 1 : 0][i];
        e.B = cinfo.colormap[colour ? 2 : 0][i];
        e.Flags = JpegPaletteFlags;
    }
}

// Ends a failed decode: the reason to the window, the decoder's state freed, then the
// picture's own clean-up. Returns the status the loader gives.
int FinishFailedDecode(DecodeState* state) {
    if (state->libraryError)
        JpegOutputMessage(reinterpret_cast<j_common_ptr>(&state->cinfo));
    else if (state->ownFailure != nullptr && JpegErrorDeviceOpen())
        WriteJpegErrorLine(state->ownFailure);
    JpegImage* image = state->image;
    const int status = state->failureStatus;
    const bool libraryError = state->libraryError;
    jpeg_destroy_decompress(&state->cinfo);
    FreeColormap(state);
    std::free(state);
    const int result = image->FatalError(status, libraryError);
    CloseJpegErrorWindow();
    return result;
}

// The decode itself. Nothing in this function has a destructor: the fatal exit returns to the
// setjmp below.
int DecodeJpeg(JpegImage* image, kit::Stream* stream, kit::PaletteBlock* entries) {
    auto* state = static_cast<DecodeState*>(std::calloc(1, sizeof(DecodeState)));
    if (state == nullptr) {
        CloseJpegErrorWindow();
        return kit::BitmapNoMemory;
    }
    state->image = image;
    state->stream = stream;
    state->entries = entries;
    state->cinfo.err = jpeg_std_error(&state->err.pub);
    state->err.pub.output_message = JpegOutputMessage;
    state->err.pub.error_exit = JpegErrorExit;
    state->err.pub.trace_level = JpegTraceLevel;
    state->cinfo.client_data = state;
    if (setjmp(state->err.savedFrame) != 0) return FinishFailedDecode(state);

    jpeg_create_decompress(&state->cinfo);
    jpeg_decompress_struct& cinfo = state->cinfo;
    UseStreamSource(&cinfo, stream);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK)
        LoaderFailure(state, "The file holds no JPEG picture", kit::BitmapInvalid);
    // Only colour and grey pictures can be quantised to a palette.
    if (cinfo.out_color_space != JCS_RGB && cinfo.out_color_space != JCS_GRAYSCALE)
        LoaderFailure(state, "The picture's colour space cannot be shown (CMYK or YCCK)",
                      kit::BitmapInvalid);
    cinfo.quantize_colors = TRUE;

    const kit::BitmapPalette* palette = image->Palette();
    const bool redecode = palette != nullptr && image->HasPixels();
    if (!redecode) cinfo.desired_number_of_colors = JpegDesiredColors;
    jpeg_calc_output_dimensions(&cinfo);
    const int width = static_cast<int>(cinfo.output_width);
    const int height = static_cast<int>(cinfo.output_height);
    if (redecode) {
        // The pixels stay where they are: the picture must have the same size.
        if (width != image->Width() || height != image->Height())
            LoaderFailure(state, "The picture's size has changed", kit::BitmapInvalid);
        // The library quantises colour pictures to the palette given; grey ones build their
        // own map.
        if (cinfo.out_color_space == JCS_RGB) {
            if (!MakeColormap(state, *palette))
                LoaderFailure(state, "Not enough memory for the colour map", kit::BitmapInvalid);
            cinfo.colormap = state->colormap;
            cinfo.actual_number_of_colors = state->colormapEntries;
        } else {
            cinfo.desired_number_of_colors = JpegDesiredColors;
        }
    } else {
        image->Depth = kit::BitmapDepthIndexed;
        // The pixel budget refuses a huge picture before anything is allocated for it.
        const std::uint64_t pixels = std::uint64_t(cinfo.output_width) * cinfo.output_height;
        if (pixels > kit::MaxBitmapPixels)
            LoaderFailure(state, "The picture is too large to be shown", kit::BitmapNoMemory);
        if (image->Allocate(width, height) != kit::BitmapOk)
            LoaderFailure(state, "Not enough memory for the picture", kit::BitmapNoMemory);
    }
    jpeg_start_decompress(&cinfo);
    if (cinfo.out_color_components != 1 && cinfo.out_color_components != 3)
        LoaderFailure(state, "The picture's colours cannot be converted", kit::BitmapInvalid);
    CopyPalette(state);

    // One row at a time, straight into the picture, until every row is read.
    for (int y = 0; y < height; ++y) {
        JSAMPROW row = image->Row(y);
        if (jpeg_read_scanlines(&cinfo, &row, 1) == 0)
            LoaderFailure(state, "The decoder delivered no more rows", kit::BitmapInvalid);
    }
    jpeg_finish_decompress(&cinfo);
    // Bytes still in the source's block were read from the stream but not used.
    image->BytesConsumed = stream->GetPos() - image->DataPosition -
                           static_cast<std::int64_t>(cinfo.src->bytes_in_buffer);
    jpeg_destroy_decompress(&cinfo);
    FreeColormap(state);
    std::free(state);
    CloseJpegErrorWindow();
    return kit::BitmapOk;
}

} // namespace

std::int64_t JpegImage::StoredSize() const {
    return BytesConsumed;
}

int JpegImage::ReadHeader(kit::Stream&) {
    Options[0] = static_cast<std::uint8_t>(Options[0] + kit::BitmapMaySwap);
    return kit::BitmapOk;
}

int JpegImage::LoadPixels(kit::Stream& stream, kit::PaletteBlock& entries, int count) {
    return ReadPixels(stream, entries, count);
}

int JpegImage::ReadPalette(kit::Stream&, int& count, kit::PaletteBlock& entries) {
    entries.fill(kit::ColorEntry{});
    count = 256;
    return kit::BitmapOk;
}

int JpegImage::CheckSignature(kit::Stream& stream) {
    const std::int64_t position = stream.GetPos();
    std::uint8_t signature[2] = {0, 0};
    stream.Read(signature, 2);
    int status = StreamStatus(stream);
    if (status == kit::BitmapOk && (signature[0] != 0xFF || signature[1] != 0xD8))
        status = kit::BitmapInvalid;
    if (stream.Ok()) stream.Seek(position);
    return status;
}

int JpegImage::ReadPixels(kit::Stream& stream, kit::PaletteBlock& entries, int) {
    if (Status != kit::BitmapOk) return Status;
    OpenJpegErrorWindow();
    return DecodeJpeg(this, &stream, &entries);
}

int JpegImage::WriteHeader(kit::Stream&) const {
    return kit::BitmapInvalid;
}
int JpegImage::WritePalette(kit::Stream&) const {
    return kit::BitmapInvalid;
}
int JpegImage::WriteSignature(kit::Stream&) const {
    return kit::BitmapInvalid;
}

int JpegImage::FatalError(int status, bool libraryError) {
    // A picture that is merely too large for memory gets the kit's memory message instead.
    if (status == kit::BitmapInvalid || libraryError)
        ShowMessage(MessageText::Of("A Fatal Error occured while decompressing %s"),
                    {kit::Utf8ToCp437(FileName)}, MessageOption::Error | MessageOption::Ok);
    return status;
}

std::unique_ptr<kit::Bitmap> OpenJpegStream(kit::Stream& stream, std::uint8_t option0,
                                            std::uint8_t option1, kit::MemoryBudget* budget) {
    return kit::OpenBitmapStream(
        stream, [budget] { return std::unique_ptr<kit::Bitmap>(new JpegImage(budget)); }, option0,
        option1);
}

std::unique_ptr<kit::Bitmap> OpenJpegFile(std::string_view name, std::uint8_t option0,
                                          std::uint8_t option1, kit::MemoryBudget* budget) {
    return kit::OpenBitmapFile(
        name, [budget] { return std::unique_ptr<kit::Bitmap>(new JpegImage(budget)); }, option0,
        option1);
}

} // namespace norp
