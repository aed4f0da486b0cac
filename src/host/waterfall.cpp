#include "host/waterfall.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace host {
namespace {

// Each line shows the 45 dB below its strongest column; a line with nothing above -45 dB full
// scale stays dark, so that silence looks like silence.
constexpr double kQuietDb = -90;
constexpr double kRangeDb = 45;
constexpr uint32_t kOpaque = 0xFF000000;
constexpr uint32_t kMarkColour = 0xFF40FF40;
constexpr int kMarkTickRows = 4;  // solid at the top, dotted below
// About 11 Hz a bin at 11025 Hz; at higher rates the transform grows to keep bins near 20 Hz.
constexpr double kTransformSeconds = 0.05;
constexpr int kSmallestTransform = 512;

int TransformSize(int rate) {
    int size = kSmallestTransform;
    while (size < kTransformSeconds * rate) {
        size *= 2;
    }
    return size;
}

uint32_t Rgb(double r, double g, double b) {
    const auto channel = [](double v) {
        return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    return kOpaque | channel(r) << 16 | channel(g) << 8 | channel(b);
}

}  // namespace

uint32_t WaterfallColour(double strength) {
    // Four stretches: black to blue, blue to red, red to yellow, yellow to white.
    const double t = std::clamp(strength, 0.0, 1.0) * 4;
    if (t < 1) {
        return Rgb(0, 0, t);
    }
    if (t < 2) {
        return Rgb(t - 1, 0, 2 - t);
    }
    if (t < 3) {
        return Rgb(1, t - 2, 0);
    }
    return Rgb(1, 1, t - 3);
}

Waterfall::Waterfall(const radio::SignalMonitor& monitor, int width, int height)
    : monitor_(monitor),
      width_(std::max(1, width)),
      height_(std::max(1, height)),
      size_(TransformSize(monitor.sampleRate())),
      window_(static_cast<std::size_t>(size_)),
      audio_(static_cast<std::size_t>(size_)),
      columnDb_(static_cast<std::size_t>(width_)),
      samples_(fftwf_alloc_real(static_cast<std::size_t>(size_))),
      spectrum_(fftwf_alloc_complex(static_cast<std::size_t>(size_ / 2 + 1))),
      plan_(fftwf_plan_dft_r2c_1d(size_, samples_, spectrum_, FFTW_ESTIMATE)),
      lines_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), kOpaque) {
    // A Hann window, scaled so that a full-scale sine in the middle of a bin reads 0 dB.
    for (int i = 0; i < size_; ++i) {
        window_[static_cast<std::size_t>(i)] =
            static_cast<float>((1 - std::cos(2 * std::numbers::pi * i / size_)) * 2.0 / size_);
    }
}

Waterfall::~Waterfall() {
    fftwf_destroy_plan(plan_);
    fftwf_free(spectrum_);
    fftwf_free(samples_);
}

int Waterfall::columnOf(double hz) const {
    const double x = (hz - kWaterfallLowHz) / (kWaterfallHighHz - kWaterfallLowHz) * width_;
    return std::clamp(static_cast<int>(x), 0, width_ - 1);
}

void Waterfall::addLine() {
    const std::size_t size = static_cast<std::size_t>(size_);
    const std::size_t have = monitor_.recentAudio(audio_.data(), size);
    // Where the input has not got so far, silence before what there is.
    std::fill(audio_.begin() + static_cast<std::ptrdiff_t>(have), audio_.end(), 0.0f);
    std::rotate(audio_.begin(), audio_.begin() + static_cast<std::ptrdiff_t>(have), audio_.end());
    for (std::size_t i = 0; i < size; ++i) {
        samples_[i] = audio_[i] * window_[i];
    }
    fftwf_execute(plan_);
    newest_ = (newest_ + height_ - 1) % height_;
    uint32_t* line = &lines_[static_cast<std::size_t>(newest_) * static_cast<std::size_t>(width_)];
    const double hzPerBin = static_cast<double>(monitor_.sampleRate()) / size_;
    for (int x = 0; x < width_; ++x) {
        // The strongest bin that the column covers.
        const double low = kWaterfallLowHz + (kWaterfallHighHz - kWaterfallLowHz) * x / width_;
        const double high =
            kWaterfallLowHz + (kWaterfallHighHz - kWaterfallLowHz) * (x + 1) / width_;
        const int first = static_cast<int>(std::floor(low / hzPerBin));
        const int last = std::max(first, static_cast<int>(std::ceil(high / hzPerBin)) - 1);
        double power = 0;
        for (int bin = first; bin <= last && bin <= size_ / 2; ++bin) {
            const fftwf_complex& c = spectrum_[bin];
            power = std::max(power,
                             static_cast<double>(c[0]) * c[0] + static_cast<double>(c[1]) * c[1]);
        }
        columnDb_[static_cast<std::size_t>(x)] =
            power > 0 ? std::max(kQuietDb, 10 * std::log10(power)) : kQuietDb;
    }
    const double top =
        std::max(*std::max_element(columnDb_.begin(), columnDb_.end()), kQuietDb + kRangeDb);
    for (int x = 0; x < width_; ++x) {
        line[x] =
            WaterfallColour((columnDb_[static_cast<std::size_t>(x)] - (top - kRangeDb)) / kRangeDb);
    }
}

void Waterfall::drawRow(int y, uint32_t* out) const {
    const int line = (newest_ + y) % height_;
    std::copy_n(lines_.begin() + static_cast<std::ptrdiff_t>(line) * width_, width_, out);
    if (y < kMarkTickRows || y % 4 == 0) {
        for (const double hz : kWaterfallMarksHz) {
            out[columnOf(hz)] = kMarkColour;
        }
    }
}

}  // namespace host
