// Writes the alarm sound of the interval edition: a short two-tone chime as
// a 16-bit mono PCM WAV file. Run by the build; the file is never committed.
//
//     make_alarm_sound OUTPUT.wav

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <vector>

namespace {

constexpr int kSampleRate = 22050;

void PutLittleEndian(std::vector<char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// A tone of `hz` for `seconds`, with short fades so that it does not click.
void AddTone(std::vector<std::int16_t>& samples, double hz, double seconds, double volume) {
    const int count = static_cast<int>(seconds * kSampleRate);
    const int fade = kSampleRate / 100;
    for (int i = 0; i < count; ++i) {
        double envelope = 1.0;
        if (i < fade) {
            envelope = static_cast<double>(i) / fade;
        } else if (count - i < fade) {
            envelope = static_cast<double>(count - i) / fade;
        }
        const double t = static_cast<double>(i) / kSampleRate;
        const double v = volume * envelope * std::sin(2.0 * std::numbers::pi * hz * t);
        samples.push_back(static_cast<std::int16_t>(std::lround(v * 32767.0)));
    }
}

void AddSilence(std::vector<std::int16_t>& samples, double seconds) {
    samples.insert(samples.end(), static_cast<size_t>(seconds * kSampleRate), 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_alarm_sound OUTPUT.wav\n");
        return 2;
    }
    std::vector<std::int16_t> samples;
    AddTone(samples, 988.0, 0.18, 0.6);
    AddSilence(samples, 0.06);
    AddTone(samples, 784.0, 0.18, 0.6);
    AddSilence(samples, 0.06);
    AddTone(samples, 988.0, 0.30, 0.6);

    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * sizeof(std::int16_t));
    std::vector<char> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    PutLittleEndian(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLittleEndian(out, 16, 4);               // size of the format chunk
    PutLittleEndian(out, 1, 2);                // PCM
    PutLittleEndian(out, 1, 2);                // mono
    PutLittleEndian(out, kSampleRate, 4);      // samples per second
    PutLittleEndian(out, kSampleRate * 2, 4);  // bytes per second
    PutLittleEndian(out, 2, 2);                // bytes per sample frame
    PutLittleEndian(out, 16, 2);               // bits per sample
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLittleEndian(out, dataBytes, 4);
    for (const std::int16_t s : samples) {
        PutLittleEndian(out, static_cast<std::uint16_t>(s), 2);
    }

    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
