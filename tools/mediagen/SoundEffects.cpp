/** @file Every sound effect: the recipes of the text files of media/sound/ synthesised into WAV files beside
 * the definition file that declares them as samples. */
#include "SoundSynth.h"
#include "Subject.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace {

const char* const Dukres = "Media/Sound/Sounds.dukres";
const char* const Folder = "Media/Sound/";

std::string SampleDefinition(const std::string& name, const std::string& fileName) {
    return "tSampleResource\nbegin\n  Name = " + name + "\n  Group = Sound\n  FileName = " + fileName +
           "\nend\n";
}

void MakeSoundEffects(SubjectContext& ctx) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(ctx.Sources.Folder() + "/sound"))
        if (e.is_regular_file() && e.path().extension() == ".txt")
            files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    if (files.empty())
        throw std::runtime_error("sound/ holds no effect recipes");
    for (const std::string& file : files) {
        for (const EffectRecipe& recipe : ParseEffects(ctx.Sources.Text("sound/" + file), "sound/" + file)) {
            const std::string wav = recipe.Name + ".wav";
            ctx.Out.AddFile(Folder + wav, EncodeWav(Synthesise(recipe), recipe.Rate));
            ctx.Out.AddDefinitions(Dukres, SampleDefinition(recipe.Name, wav));
        }
    }
}

} // namespace

MEDIAGEN_SUBJECT(SoundEffects, MakeSoundEffects);
