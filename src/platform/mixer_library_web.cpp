// The browser: SDL2_mixer is linked into the page (there is nothing to load at run time), and
// there is no ALSA to quiet.
#include "platform/mixer_library.h"

namespace qc {

MixerLibrary mix;

bool MixerLibrary::load() {
    tried = true;
    OpenAudioDevice = &Mix_OpenAudioDevice;
    QuerySpec = &Mix_QuerySpec;
    AllocateChannels = &Mix_AllocateChannels;
    QuickLoad_RAW = &Mix_QuickLoad_RAW;
    FreeChunk = &Mix_FreeChunk;
    PlayChannelTimed = &Mix_PlayChannelTimed;
    Playing = &Mix_Playing;
    HaltChannel = &Mix_HaltChannel;
    CloseAudio = &Mix_CloseAudio;
    MasterVolume = &Mix_MasterVolume;
    return true;
}

void quiet_alsa() {}

}  // namespace qc
