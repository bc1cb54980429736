#include "platform/mixer_library.h"

#include <SDL.h>

#include <type_traits>

namespace qc {

namespace {

// SDL_mixer is loaded when the audio opens, after the first frame: linked to
// the program, it and the many libraries it brings (decoders the game never
// uses) were loaded before the first frame, at every start. Without it the
// game is silent, like without a device.
constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";

}  // namespace

MixerLibrary mix;

bool MixerLibrary::load() {
    if (tried) return missing.empty();
    tried = true;
    void* library = SDL_LoadObject(kMixerLibrary);
    if (!library) {
        missing = SDL_GetError();
        return false;
    }
    const auto take = [&](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(SDL_LoadFunction(library, name));
        if (!function && missing.empty()) missing = std::string(kMixerLibrary) + " has no " + name;
    };
    take(OpenAudioDevice, "Mix_OpenAudioDevice");
    take(QuerySpec, "Mix_QuerySpec");
    take(AllocateChannels, "Mix_AllocateChannels");
    take(QuickLoad_RAW, "Mix_QuickLoad_RAW");
    take(FreeChunk, "Mix_FreeChunk");
    take(PlayChannelTimed, "Mix_PlayChannelTimed");
    take(Playing, "Mix_Playing");
    take(HaltChannel, "Mix_HaltChannel");
    take(CloseAudio, "Mix_CloseAudio");
    take(MasterVolume, "Mix_MasterVolume");
    // Kept loaded for the process: nothing is gained by unloading it.
    return missing.empty();
}

namespace {

// ALSA tells its whole search for a device on stderr (nine lines on a machine without a sound
// card) before SDL reports the failure that the game sums up in one line of its own. SDL loads
// ALSA itself; loading the same library first and giving it a handler that says nothing keeps
// its lines off the player's terminal. Without ALSA there is nothing to quiet.
void say_nothing(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void quiet_alsa() {
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = SDL_LoadObject("libasound.so.2");
    if (!alsa) {
        SDL_ClearError();
        return;
    }
    using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
    if (auto set = reinterpret_cast<SetHandler>(SDL_LoadFunction(alsa, "snd_lib_error_set_handler"))) set(say_nothing);
    SDL_ClearError();
    // Kept loaded for the process: SDL's driver must find the handler in place.
}

}  // namespace qc
