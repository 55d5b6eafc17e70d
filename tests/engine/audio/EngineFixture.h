// Both engines on one recording backend with a virtual clock, finding sounds through the
// search paths in a folder of generated fixtures; the engines are reset afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "SoundFixtures.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/MusicEngine.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/media/Files.h"

namespace eng::test {

class EngineFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        Files::shared().setSearchPaths({files.dir()});
        AudioEngine::shared().setBackend(backend);
        MusicEngine::shared().setBackend(backend);
        files.writeSine("one.wav", 1.0);
        files.writeSine("two.wav", 2.0);
        files.writeNotASound("words.mp3");
    }
    void TearDown() override {
        AudioEngine::resetShared();
        MusicEngine::resetShared();
        Files::resetShared();
    }

    AudioEngine& audio() { return AudioEngine::shared(); }
    MusicEngine& music() { return MusicEngine::shared(); }

    SoundFixtures files;
    double now = 0;
    std::shared_ptr<RecordingBackend> backend =
        std::make_shared<RecordingBackend>([this] { return now; });
};

}  // namespace eng::test
