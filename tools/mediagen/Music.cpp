/** @file The music: each score of media/music/ rendered and encoded on a worker
 * of its own. */
#include "MusicRender.h"
#include "Subject.h"

#include <stdexcept>

#ifndef MEDIAGEN_SOUNDFONT
#define MEDIAGEN_SOUNDFONT "/usr/share/sounds/sf2/TimGM6mb.sf2"
#endif

namespace {

/// The serial of a piece's Ogg stream, from its name, so every build writes the
/// same bytes.
std::uint32_t StreamSerial(const std::string& path) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : path)
        h = (h ^ c) * 16777619u;
    return h;
}

/// score: the file under media/music/; path: the package member the game opens.
void MakePiece(SubjectContext& ctx, const char* score, const char* path) {
    const std::string source = std::string("music/") + score;
    Score s = ParseScore(ctx.Sources.Text(source), source);
    if (s.File != path)
        throw std::runtime_error(source + " makes " + s.File + ", the game opens " + path);
    const RenderedMusic music = RenderScore(s, MEDIAGEN_SOUNDFONT);
    ctx.Out.AddFile(s.File, EncodeOggVorbis(music, StreamSerial(s.File), s.Title.empty() ? score : s.Title));
}

#define MEDIAGEN_MUSIC(id, score, path)                                                                      \
    void Make##id(SubjectContext& ctx) {                                                                     \
        MakePiece(ctx, score, path);                                                                         \
    }                                                                                                        \
    MEDIAGEN_SUBJECT(id, Make##id)

MEDIAGEN_MUSIC(MusicTitle, "title.txt", "Media/Music/Tolveks_spirit.ogg");
MEDIAGEN_MUSIC(MusicIngame1, "ingame1.txt", "Media/Music/Tolvek_Ingame_1.ogg");
MEDIAGEN_MUSIC(MusicIngame2, "ingame2.txt", "Media/Music/Tolvek_Ingame_2.ogg");
MEDIAGEN_MUSIC(MusicIngame3, "ingame3.txt", "Media/Music/Tolvek_Ingame_3.ogg");
MEDIAGEN_MUSIC(MusicBonus, "bonus.txt", "Media/Music/Tolvek_Ingame_bonus.ogg");
MEDIAGEN_MUSIC(MusicBoss, "boss.txt", "Media/Music/Tolvek_Ingame_boss.ogg");
MEDIAGEN_MUSIC(MusicSuccess, "success.txt", "Media/Music/tolvek_level_sucess.ogg");
MEDIAGEN_MUSIC(MusicGameOver, "gameover.txt", "Media/Music/Tolvek_game_over.ogg");
MEDIAGEN_MUSIC(MusicDie, "die.txt", "Media/Music/Tolvek_player_die.ogg");

} // namespace
