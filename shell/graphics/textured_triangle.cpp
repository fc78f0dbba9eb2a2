// The textured triangle of the expanded-memory surfaces: an affine mapper in 16.16 fixed point
// that fills a triangle of the target with texels of an EMS image. Texels are read from the
// image's pages directly, outside the page frame, so the frame may show a surface target.
#include "shell/graphics/ems_surfaces.h"

#include "shell/graphics/platform_access.h"

#include <algorithm>
#include <utility>

namespace wenlo {

namespace {

// A vertex with its texel coordinates; 64-bit so no sum of fixed-point values overflows.
struct Vertex {
    int64_t X, Y, U, V;
};

// Slope per unit of y in 16.16, truncated toward zero; 0 for a zero height.
int64_t Slope(int64_t difference, int64_t dy) {
    return dy == 0 ? 0 : difference * 65536 / dy;
}

// One edge walked row by row in 16.16.
struct Edge {
    int64_t X, U, V;
    int64_t DX, DU, DV;
    Edge(const Vertex& from, const Vertex& to)
        : X(from.X * 65536), U(from.U * 65536), V(from.V * 65536),
          DX(Slope(to.X - from.X, to.Y - from.Y)), DU(Slope(to.U - from.U, to.Y - from.Y)),
          DV(Slope(to.V - from.V, to.Y - from.Y)) {}
    void Step() { X += DX, U += DU, V += DV; }
};

// Reads texels of one EMS image, one 16 KB page looked up per page change.
class TexelReader {
public:
    TexelReader(platform::Ems& ems, uint16_t handle, uint32_t width, uint32_t bytesPerPixel)
        : ems_(ems), handle_(handle), width_(width), size_(bytesPerPixel) {}

    // False when the texel's page lies beyond the allocation.
    bool Read(uint32_t u, uint32_t v, PixelValue& texel) {
        const uint64_t at = (uint64_t{v} * width_ + u) * size_;
        const uint64_t page = at >> 14;
        if (page > 0xFFFF) return false;
        if (int64_t(page) != page_) {
            page_ = int64_t(page);
            data_ = ems_.LogicalPage(handle_, static_cast<uint16_t>(page));
        }
        if (data_.empty()) return false;
        const size_t within = at & (platform::Ems::PageSize - 1);
        texel = 0;
        for (uint32_t i = 0; i < size_; ++i)
            texel |= PixelValue{data_[within + i]} << 8 * i;
        return true;
    }

private:
    platform::Ems& ems_;
    uint16_t handle_;
    uint32_t width_, size_;
    int64_t page_ = -1;
    std::span<uint8_t> data_;
};

} // namespace

void EmsSurfaces::DrawTexturedTriangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3,
                                       int16_t y3, int16_t tu1, int16_t tv1, int16_t tu2,
                                       int16_t tv2, int16_t tu3, int16_t tv3, uint16_t handle) {
    if (!HandleInTable(handle)) return;
    const GraphicsState& state = core_.State();
    const MixRule rule =
        MixRuleFor(DrawKind::Triangle, core_.Format(), static_cast<uint8_t>(state.AlphaLevel));
    if (rule == MixRule::Skip) return; // 3-byte formats
    const uint32_t size = state.BytesPerPixel;
    // 2- and 4-byte texels never straddle a page: pages hold whole texels of those sizes.
    const uint32_t textureWidth = uint32_t{ImageWidthMinus1(handle)} + 1;
    const uint32_t textureHeight = uint32_t{ImageHeightMinus1(handle)} + 1;
    TexelReader texels(core_.Machine().Expanded(), handle, textureWidth, size);
    const int32_t transparent = state.TransparentColour;
    const ClipRectangle clip = state.ClipRect;
    core_.BeginDraw();

    // Row y between the ends (xa, ua, va) and (xc, uc, vc), in 16.16.
    const auto span = [&](int64_t y, const Edge& a, const Edge& c) {
        if (y < clip.Y1 || y >= clip.Y2) return;
        int64_t xa = a.X >> 16, ua = a.U >> 16, va = a.V >> 16;
        int64_t xc = c.X >> 16, uc = c.U >> 16, vc = c.V >> 16;
        if (xa > xc) std::swap(xa, xc), std::swap(ua, uc), std::swap(va, vc);
        const int64_t du = xc == xa ? 0 : (uc - ua) * 65536 / (xc - xa);
        const int64_t dv = xc == xa ? 0 : (vc - va) * 65536 / (xc - xa);
        int64_t u = ua * 65536, v = va * 65536;
        int64_t left = xa;
        if (left < clip.X1) {
            u += (clip.X1 - left) * du;
            v += (clip.X1 - left) * dv;
            left = clip.X1;
        }
        const int64_t right = std::min<int64_t>(xc, clip.X2 - 1);
        for (int64_t x = left; x <= right; ++x, u += du, v += dv) {
            // The integer parts as unsigned 16-bit: negative texels fall outside the texture.
            const auto tu = static_cast<uint16_t>(u >> 16), tv = static_cast<uint16_t>(v >> 16);
            if (tu >= textureWidth || tv >= textureHeight) continue;
            PixelValue texel;
            if (!texels.Read(tu, tv, texel)) continue;
            if (transparent >= 0 && texel == uint32_t(transparent)) continue;
            core_.WritePixel(core_.AddressOf(int32_t(x), int32_t(y)), Pen{texel, rule});
        }
    };

    Vertex p1{x1, y1, tu1, tv1}, p2{x2, y2, tu2, tv2}, p3{x3, y3, tu3, tv3};
    if (p1.Y > p2.Y) std::swap(p1, p2);
    if (p1.Y > p3.Y) std::swap(p1, p3);
    if (p2.Y > p3.Y) std::swap(p2, p3);

    Edge upper(p1, p2), lower(p2, p3), longEdge(p1, p3);
    int64_t y = p1.Y;
    for (; y < p2.Y; ++y, upper.Step(), longEdge.Step())
        span(y, upper, longEdge);
    for (; y <= p3.Y; ++y, lower.Step(), longEdge.Step())
        span(y, lower, longEdge);
}

} // namespace wenlo
