// Writes the bitmaps the program ships with: the three greyscale source fields (clouds.bmp,
// cloudshgt.bmp, view.bmp) and the thumbnail template Muster.bmp. Everything comes from fixed
// seeds, so every build makes the same bytes.
//
// Usage: make_bitmaps <output folder>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSourceSize = 1536;

// A field of values in [0, 1], row by row.
struct Field {
    int width;
    int height;
    std::vector<float> values;

    float& At(int x, int y) {
        return values[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

std::uint64_t Mix(std::uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The lattice value at (ix, iy) in [0, 1).
float Lattice(std::uint64_t seed, std::int64_t ix, std::int64_t iy) {
    const std::uint64_t h = Mix(seed ^ Mix(static_cast<std::uint64_t>(ix) * 0x100000001B3ull ^
                                           Mix(static_cast<std::uint64_t>(iy))));
    return static_cast<float>(h >> 40) * (1.0f / 16777216.0f);
}

float Smooth(float t) {
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

// One octave of value noise: lattice values `period` pixels apart, blended smoothly between.
void AddOctave(Field& field, std::uint64_t seed, float period, float amplitude) {
    const int columns = static_cast<int>(static_cast<float>(field.width) / period) + 2;
    const int rows = static_cast<int>(static_cast<float>(field.height) / period) + 2;
    std::vector<float> lattice(static_cast<std::size_t>(columns) * rows);
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            lattice[static_cast<std::size_t>(j) * columns + i] = Lattice(seed, i, j);
        }
    }
    const auto node = [&](int i, int j) {
        return lattice[static_cast<std::size_t>(j) * columns + i];
    };
    for (int y = 0; y < field.height; ++y) {
        const float fy = static_cast<float>(y) / period;
        const int j = static_cast<int>(fy);
        const float ty = Smooth(fy - static_cast<float>(j));
        for (int x = 0; x < field.width; ++x) {
            const float fx = static_cast<float>(x) / period;
            const int i = static_cast<int>(fx);
            const float tx = Smooth(fx - static_cast<float>(i));
            const float top = node(i, j) + (node(i + 1, j) - node(i, j)) * tx;
            const float bottom = node(i, j + 1) + (node(i + 1, j + 1) - node(i, j + 1)) * tx;
            field.At(x, y) += amplitude * (top + (bottom - top) * ty);
        }
    }
}

// Fractal sum of octaves, stretched so its lowest value is 0 and its highest 1.
Field Fbm(int width, int height, std::uint64_t seed, float period, int octaves, float gain) {
    Field field{width, height, std::vector<float>(static_cast<std::size_t>(width) * height)};
    float amplitude = 1.0f;
    for (int o = 0; o < octaves; ++o) {
        AddOctave(field, seed + static_cast<std::uint64_t>(o) * 7919u, period, amplitude);
        amplitude *= gain;
        period /= 2.0f;
    }
    const auto [lo, hi] = std::minmax_element(field.values.begin(), field.values.end());
    const float low = *lo;
    const float span = *hi - *lo;
    for (float& v : field.values) v = (v - low) / span;
    return field;
}

// The value below which `share` of the field lies.
float Quantile(const Field& field, float share) {
    std::array<std::size_t, 4096> histogram{};
    for (float v : field.values) {
        ++histogram[std::min<std::size_t>(static_cast<std::size_t>(v * 4096.0f), 4095)];
    }
    const auto wanted = static_cast<std::size_t>(share * static_cast<float>(field.values.size()));
    std::size_t seen = 0;
    for (std::size_t i = 0; i < histogram.size(); ++i) {
        seen += histogram[i];
        if (seen >= wanted) return static_cast<float>(i + 1) / 4096.0f;
    }
    return 1.0f;
}

std::uint8_t Grey(float v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v * 255.0f), 0l, 255l));
}

// A grey field as it is: 0 dark .. 1 light.
std::vector<std::uint8_t> Greys(const Field& field) {
    std::vector<std::uint8_t> out(field.values.size());
    std::transform(field.values.begin(), field.values.end(), out.begin(), Grey);
    return out;
}

// Cloud levels: about a third clear sky (0), the rest in patches of stratus (1..94) and cumulus
// (95..255), the level rising with the cover inside each patch.
std::vector<std::uint8_t> CloudLevels() {
    Field cover = Fbm(kSourceSize, kSourceSize, 0x436C6F7564ull, 160.0f, 6, 0.5f);
    Field kind = Fbm(kSourceSize, kSourceSize, 0x4B696E64ull, 420.0f, 3, 0.45f);
    const float clear = Quantile(cover, 0.35f);
    const float split = Quantile(kind, 0.5f);
    std::vector<std::uint8_t> out(cover.values.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float c = cover.values[i];
        if (c < clear) {
            out[i] = 0;
            continue;
        }
        const float amount = std::clamp((c - clear) / (1.0f - clear), 0.0f, 1.0f);
        out[i] = kind.values[i] < split
                     ? static_cast<std::uint8_t>(1 + std::lround(amount * 93.0f))
                     : static_cast<std::uint8_t>(95 + std::lround(amount * 160.0f));
    }
    return out;
}

void Put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// File header and BITMAPINFOHEADER of a bottom-up bitmap.
std::string BmpHeaders(int width, int height, int bits, std::uint32_t palette_entries,
                       std::uint32_t image_bytes) {
    const std::uint32_t offset = 14 + 40 + palette_entries * 4;
    std::string out;
    out += "BM";
    Put32(out, offset + image_bytes);
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(height));
    Put16(out, 1);
    Put16(out, static_cast<std::uint16_t>(bits));
    Put32(out, 0);  // no compression
    Put32(out, image_bytes);
    Put32(out, 2835);  // 72 dpi
    Put32(out, 2835);
    Put32(out, palette_entries);
    Put32(out, 0);
    return out;
}

// An 8-bit bitmap whose palette is the 256 greys, so a pixel's index is its grey level.
std::string GreyBmp(int width, int height, const std::vector<std::uint8_t>& levels) {
    const int stride = (width + 3) & ~3;
    std::string out =
        BmpHeaders(width, height, 8, 256, static_cast<std::uint32_t>(stride * height));
    for (int g = 0; g < 256; ++g) Put32(out, static_cast<std::uint32_t>(g * 0x010101));
    for (int y = height - 1; y >= 0; --y) {
        out.append(reinterpret_cast<const char*>(&levels[static_cast<std::size_t>(y) * width]),
                   static_cast<std::size_t>(width));
        out.append(static_cast<std::size_t>(stride - width), '\0');
    }
    return out;
}

struct Rgb {
    float r, g, b;
};

// A 24-bit bitmap; `pixels` row by row from the top.
std::string ColourBmp(int width, int height, const std::vector<Rgb>& pixels) {
    const int stride = (width * 3 + 3) & ~3;
    std::string out = BmpHeaders(width, height, 24, 0, static_cast<std::uint32_t>(stride * height));
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const Rgb& p = pixels[static_cast<std::size_t>(y) * width + x];
            out.push_back(static_cast<char>(Grey(p.b)));
            out.push_back(static_cast<char>(Grey(p.g)));
            out.push_back(static_cast<char>(Grey(p.r)));
        }
        out.append(static_cast<std::size_t>(stride - width * 3), '\0');
    }
    return out;
}

// The thumbnail: a blue sky, lighter towards the horizon, with soft white clouds.
std::string SkyThumbnail() {
    constexpr int kSize = 128;
    const Field clouds = Fbm(kSize, kSize, 0x536B79ull, 40.0f, 5, 0.55f);
    std::vector<Rgb> pixels(kSize * kSize);
    for (int y = 0; y < kSize; ++y) {
        const float h = static_cast<float>(y) / (kSize - 1);  // 0 top .. 1 horizon
        const Rgb sky{0.20f + 0.55f * h, 0.42f + 0.43f * h, 0.80f + 0.17f * h};
        for (int x = 0; x < kSize; ++x) {
            // Clouds thin out towards the top, where the sky is deepest.
            const float c = clouds.values[static_cast<std::size_t>(y) * kSize + x];
            const float cover = std::clamp((c - 0.55f) * 3.0f * (0.4f + 0.6f * h), 0.0f, 1.0f);
            const float shade = 0.82f + 0.18f * c;
            Rgb& p = pixels[static_cast<std::size_t>(y) * kSize + x];
            p.r = sky.r + (shade - sky.r) * cover;
            p.g = sky.g + (shade - sky.g) * cover;
            p.b = sky.b + (shade - sky.b) * cover;
        }
    }
    return ColourBmp(kSize, kSize, pixels);
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_bitmaps: cannot write \"%s\": %s\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_bitmaps <output folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const int n = kSourceSize;
    // Cloud height and visibility: smooth fields from dark to light over the whole range.
    const bool ok =
        WriteFile(folder + "clouds.bmp", GreyBmp(n, n, CloudLevels())) &&
        WriteFile(folder + "cloudshgt.bmp",
                  GreyBmp(n, n, Greys(Fbm(n, n, 0x486569676874ull, 300.0f, 5, 0.5f)))) &&
        WriteFile(folder + "view.bmp",
                  GreyBmp(n, n, Greys(Fbm(n, n, 0x56696577ull, 220.0f, 5, 0.55f)))) &&
        WriteFile(folder + "Muster.bmp", SkyThumbnail());
    return ok ? 0 : 1;
}
