#pragma once
// SDL2_mixer's functions, as the sound reaches them. The desktop loads the library when the audio
// opens, after the first frame (mixer_library.cpp); the browser has no libraries to load at run
// time and links it (mixer_library_web.cpp).
#include <SDL_mixer.h>

#include <string>

namespace qc {

struct MixerLibrary {
    bool tried = false;
    std::string missing;  // why it could not be had
    decltype(&Mix_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
    decltype(&Mix_Playing) Playing = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_MasterVolume) MasterVolume = nullptr;

    // Takes the functions once for the process; false, with `missing` said, when it cannot.
    bool load();
};

// The one for the process.
extern MixerLibrary mix;

// Keeps the sound system's own chatter off the terminal, before SDL opens the device.
void quiet_alsa();

}  // namespace qc
