// Sound files made at test time in a private temporary folder: sine-wave WAVs of a given
// length, files that are not sounds, and MP3s encoded with lame when it is installed.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ScratchDir.h"

namespace eng::test {

class SoundFixtures {
  public:
    SoundFixtures() = default;
    SoundFixtures(const SoundFixtures&) = delete;
    SoundFixtures& operator=(const SoundFixtures&) = delete;

    const std::string& dir() const { return dir_; }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // A 16-bit mono PCM WAV of a sine (440 Hz at a quarter of full scale unless told
    // otherwise); returns its full path.
    std::string writeSine(const std::string& name, double seconds, int rate = 44100,
                          double frequency = 440, int amplitude = 8000) const {
        auto frames = std::uint32_t(std::lround(seconds * rate));
        std::vector<std::int16_t> samples(frames);
        for (std::uint32_t i = 0; i < frames; ++i)
            samples[i] = std::int16_t(amplitude * std::sin(2 * M_PI * frequency * i / rate));
        std::uint32_t dataBytes = frames * 2;
        std::ofstream out(path(name), std::ios::binary);
        auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out.write("RIFF", 4);
        u32(36 + dataBytes);
        out.write("WAVEfmt ", 8);
        u32(16);
        u16(1);  // PCM
        u16(1);  // mono
        u32(std::uint32_t(rate));
        u32(std::uint32_t(rate) * 2);
        u16(2);
        u16(16);
        out.write("data", 4);
        u32(dataBytes);
        out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
        return path(name);
    }

    // Text under a sound's name: what a truncated download or a mislabelled file looks like.
    std::string writeNotASound(const std::string& name) const {
        std::ofstream(path(name)) << "this is not a sound, only some words in a file\n";
        return path(name);
    }

    // A sine encoded by sox in the format the name's extension says (mp3, ogg), or "" when
    // sox is not installed.
    std::string writeEncoded(const std::string& name, double seconds) const {
        if (std::system("command -v sox >/dev/null 2>&1") != 0) return "";
        std::string command = "sox -n -r 44100 -c 1 '" + path(name) + "' synth " +
                              std::to_string(seconds) + " sine 440";
        return std::system(command.c_str()) == 0 ? path(name) : "";
    }

  private:
    testsupport::ScratchDir scratch_{"audio"};
    std::string dir_ = scratch_.path().string();
};

}  // namespace eng::test
