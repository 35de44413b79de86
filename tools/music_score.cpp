/*
 * Parses a score's text into a MusicScore, one line at a time. Outside a section, statements set
 * the tempo and meter that later sections take, add instruments, define phrases of tokens, or open
 * a section. Inside a section, each line is "end", a "mix" setting or an instrument's part. Part
 * tokens go through play, which turns them into notes at tick positions kept per part line in
 * mParts, and phrase references expand recursively through phrase and play. endSection orders the
 * notes by tick. The Parser holds a pointer into out.sections, which parseMusicScore keeps valid
 * by reserving room for every section allowed.
 */
#include "tools/music_score.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include "tools/source_text.h"

namespace {

// A whole note is four quarters, the length a written 1 stands for.
constexpr u64 kWhole = 4 * MusicScore::kTicksPerQuarter;
constexpr int kMaxPhraseDepth = 16;
// Matches the reserve in parseMusicScore; beginSection refuses a section past it, so pushing never
// reallocates under mSection.
constexpr size_t kMaxSections = 64;

struct Drum {
    const char* name;
    u32 key;
};
// Drum names and their General MIDI percussion keys; some names share a key, such as rim and
// sidestick (37) or triangle and opentriangle (81).
const Drum kDrums[] = {
    {"kick", 36},      {"kick2", 35},   {"snare", 38},    {"rim", 37},       {"clap", 39},   {"hat", 42},
    {"pedalhat", 44},  {"openhat", 46}, {"crash", 49},    {"crash2", 57},    {"ride", 51},   {"ridebell", 53},
    {"splash", 55},    {"china", 52},   {"tom1", 50},     {"tom2", 48},      {"tom3", 47},   {"tom4", 45},
    {"tom5", 43},      {"tom6", 41},    {"tambourine", 54}, {"cowbell", 56}, {"shaker", 70}, {"triangle", 81},
    {"opentriangle", 81}, {"snare2", 40}, {"sidestick", 37},
};

// The tokens of a part's line: chords in brackets stay one token with their length.
std::vector<std::string> partTokens(const std::string& text)
{
    std::vector<std::string> tokens;
    std::string current;
    bool inChord = false;
    for (char c : text) {
        // A '#' starts a comment only at the start of a token and outside brackets, so the sharp
        // in "c#4" stays part of its note.
        if (c == '#' && !inChord && current.empty())
            break; // a comment (a sharp only ever follows a letter)
        if (c == '[')
            inChord = true;
        if (c == ']')
            inChord = false;
        if (!inChord && std::isspace(static_cast<unsigned char>(c))) {
            if (!current.empty())
                tokens.push_back(current);
            current.clear();
        } else {
            // Inside brackets whitespace is kept, with tabs turned into spaces, so the chord can
            // be split on its spaces later: "[c4 e4]:4" is one token.
            current += c == '\t' ? ' ' : c;
        }
    }
    if (!current.empty())
        tokens.push_back(current);
    return tokens;
}

// Where one part line has got to, and the settings its later tokens inherit: a note's length,
// loudness and hold last until a token changes them.
struct PartState {
    u64 position = 0;
    u64 length = MusicScore::kTicksPerQuarter;
    u32 velocity = 80;
    u32 held = 0; // percent of a note's length it is held; 0: the instrument's gate
};

class Parser {
public:
    Parser(MusicScore& score, std::string& error) : mScore(score), mError(error) {}

    bool run(const std::string& text)
    {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            ++mLine;
            if (!statement(line))
                return false;
        }
        // A section still open when the text ends fails the parse, its notes never sorted.
        if (mSection)
            return fail("section " + mSection->name + " has no \"end\"");
        return true;
    }

private:
    bool fail(const std::string& why)
    {
        mError = "line " + std::to_string(mLine) + ": " + why;
        return false;
    }

    const MusicInstrument* instrument(const std::string& name) const
    {
        for (const MusicInstrument& i : mScore.instruments)
            if (i.name == name)
                return &i;
        return nullptr;
    }

    // Reads w[at] into out within [low, high]; a missing word or an out-of-range number fails,
    // naming the word before it, which is the setting's keyword.
    template <class T> bool value(const std::vector<std::string>& w, size_t at, T low, T high, T& out)
    {
        if (at >= w.size() || !sourceNumber(w[at], out) || out < low || out > high)
            return fail(w[at - 1] + " takes a number from " + std::to_string(low) + " to " + std::to_string(high));
        return true;
    }

    bool statement(const std::string& line)
    {
        if (mSection) {
            const std::vector<std::string> w = sourceWords(line);
            if (w.empty())
                return true;
            if (w[0] == "end")
                return endSection();
            if (w[0] == "mix")
                return mix(w);
            // Part lines are split on the first colon of the raw line, not on the words: the text
            // before it, trimmed, is the part's name and the rest is its tokens.
            const size_t colon = line.find(':');
            std::string name = line.substr(0, colon);
            name.erase(0, name.find_first_not_of(" \t"));
            name.erase(name.find_last_not_of(" \t") + 1);
            // "piano/left": a second line of notes for one instrument.
            const MusicInstrument* part = colon == std::string::npos ? nullptr : instrument(name.substr(0, name.find('/')));
            if (!part)
                return fail("\"" + w[0] + "\" is neither \"end\", \"mix\" nor an instrument's part");
            // mParts is keyed by the whole name, so "piano" and "piano/left" keep separate
            // positions on the piano's one channel, and a second "piano:" line goes on where the
            // first stopped.
            return play(*part, mParts[name], partTokens(line.substr(colon + 1)), 0, 0);
        }
        const std::vector<std::string> w = sourceWords(line);
        if (w.empty())
            return true;
        if (w[0] == "soundfont") {
            // Only a plain file name is taken: no '/', not empty, no leading '.', so the font
            // stays inside the font folder.
            if (w.size() != 2 || w[1].find('/') != std::string::npos || w[1].empty() || w[1][0] == '.')
                return fail("soundfont takes the name of a file in /usr/share/sounds/sf2");
            mScore.soundFont = w[1];
            return true;
        }
        // Extra words are refused here; a missing number is caught by value, which names the
        // keyword.
        if ((w[0] == "tempo" || w[0] == "meter") && w.size() > 2)
            return fail(w[0] + " takes one number");
        if (w[0] == "tempo")
            return value(w, 1, 20.0, 400.0, mTempo);
        if (w[0] == "meter")
            return value(w, 1, 1u, 16u, mMeter);
        if (w[0] == "instrument")
            return addInstrument(w);
        if (w[0] == "define")
            return define(line, w);
        if (w[0] == "section")
            return beginSection(w);
        return fail("unknown statement \"" + w[0] + "\"");
    }

    bool addInstrument(const std::vector<std::string>& w)
    {
        if (w.size() < 2 || instrument(w[1]))
            return fail("instrument needs a name of its own");
        MusicInstrument i;
        i.name = w[1];
        bool sound = false;
        // Each keyword that takes a number consumes the next word through ++k; only "program" or
        // "drums" gives the instrument a sound.
        for (size_t k = 2; k < w.size(); ++k) {
            const std::string& key = w[k];
            bool ok = true;
            if (key == "drums")
                i.drums = sound = true;
            else if (key == "program")
                ok = value(w, ++k, 0u, 127u, i.program), sound = true;
            else if (key == "bank")
                ok = value(w, ++k, 0u, 127u, i.bank);
            else if (key == "volume")
                ok = value(w, ++k, 0u, 127u, i.volume);
            else if (key == "pan")
                ok = value(w, ++k, 0u, 127u, i.pan);
            else if (key == "reverb")
                ok = value(w, ++k, 0u, 127u, i.reverb);
            else if (key == "chorus")
                ok = value(w, ++k, 0u, 127u, i.chorus);
            else if (key == "gate")
                ok = value(w, ++k, 0.05f, 1.0f, i.gate);
            else
                return fail("instrument: unknown setting \"" + key + "\"");
            if (!ok)
                return false;
        }
        if (!sound)
            return fail("instrument " + i.name + " needs a program or \"drums\"");
        if (i.drums) {
            i.channel = 9;
        } else {
            u32 used = 0;
            for (const MusicInstrument& other : mScore.instruments)
                used += other.drums ? 0 : 1;
            if (used >= 15)
                return fail("more than 15 instruments besides the drums");
            // Channel 9 belongs to the drums, so melodic instruments take 0 to 8 and then 10 to
            // 15: the tenth gets 10 and the fifteenth gets 15.
            i.channel = used < 9 ? used : used + 1;
        }
        // A second drum instrument fails here, after its channel 9 is chosen but before it is
        // added.
        for (const MusicInstrument& other : mScore.instruments)
            if (i.drums && other.drums)
                return fail("one drum instrument at most");
        mScore.instruments.push_back(i);
        return true;
    }

    bool define(const std::string& line, const std::vector<std::string>& w)
    {
        if (w.size() < 3 || (w[2] != "=" && w[2] != "+="))
            return fail("define <name> = <notes>, or += to go on");
        // Phrases live for the whole score, so a section can use any phrase defined on an earlier
        // line; "+=" appends tokens, also to a phrase not yet defined.
        auto& phrase = mPhrases[w[1]];
        if (w[2] == "=" && !phrase.empty())
            return fail("phrase " + w[1] + " is defined already");
        // Tokens start after the operator in the raw line and go through partTokens, so comments
        // and chords split as in a part.
        const std::vector<std::string> tokens = partTokens(line.substr(line.find(w[2]) + w[2].size()));
        phrase.insert(phrase.end(), tokens.begin(), tokens.end());
        return true;
    }

    bool beginSection(const std::vector<std::string>& w)
    {
        if (w.size() < 2)
            return fail("section needs a name");
        if (mScore.sections.size() == kMaxSections)
            return fail("more than " + std::to_string(kMaxSections) + " sections");
        for (const MusicSection& s : mScore.sections)
            if (s.name == w[1])
                return fail("section " + w[1] + " is defined already");
        MusicSection s;
        s.name = w[1];
        // A section takes the tempo and meter set before it; later tempo or meter lines change
        // only the sections after them, and the section's own "tempo" setting overrides.
        s.tempo = mTempo;
        s.meter = mMeter;
        for (size_t k = 2; k < w.size(); ++k) {
            const std::string& key = w[k];
            bool ok = true;
            // Each setting reads the following word through ++k; "kind" is taken only when "sngw"
            // or "sew" follows, otherwise it is an unknown setting.
            if (key == "bars")
                ok = value(w, ++k, 1u, 1000u, s.bars);
            else if (key == "tempo")
                ok = value(w, ++k, 20.0, 400.0, s.tempo);
            else if (key == "level")
                ok = value(w, ++k, -60.0f, 0.0f, s.level);
            else if (key == "tail")
                ok = value(w, ++k, 0.0f, 30.0f, s.tail);
            else if (key == "quality")
                ok = value(w, ++k, -0.1f, 1.0f, s.quality);
            else if (key == "kind" && k + 1 < w.size() && (w[k + 1] == "sngw" || w[k + 1] == "sew"))
                s.kind = w[++k] == "sew" ? MusicSection::Once : MusicSection::Loop;
            else
                return fail("section: unknown setting \"" + key + "\"");
            if (!ok)
                return false;
        }
        // The value check allows 1 to 1000, so 0 here means no "bars" was given.
        if (s.bars == 0)
            return fail("section " + s.name + " needs its number of bars");
        mScore.sections.push_back(s);
        mSection = &mScore.sections.back();
        // Part positions restart at tick 0 in each section.
        mParts.clear();
        return true;
    }

    bool mix(const std::vector<std::string>& w)
    {
        const MusicInstrument* part = w.size() > 1 ? instrument(w[1]) : nullptr;
        if (!part)
            return fail("mix needs an instrument");
        for (size_t k = 2; k < w.size(); ++k) {
            // These are the MIDI controller numbers for volume, pan, reverb send and chorus send,
            // the same ones setUpChannels sends for an instrument's own settings.
            static const std::map<std::string, u32> kControllers = {{"volume", 7}, {"pan", 10}, {"reverb", 91}, {"chorus", 93}};
            auto c = kControllers.find(w[k]);
            u32 v = 0;
            if (c == kControllers.end())
                return fail("mix: unknown setting \"" + w[k] + "\"");
            if (!value(w, ++k, 0u, 127u, v))
                return false;
            // Each pair becomes one controller change, for this section only, on the instrument's
            // channel.
            mSection->mix.push_back({part->channel, c->second, v});
        }
        return true;
    }

    bool endSection()
    {
        // The sort is stable, so notes at one tick keep the order their lines gave them.
        std::stable_sort(mSection->notes.begin(), mSection->notes.end(),
                         [](const MusicNote& a, const MusicNote& b) { return a.tick < b.tick; });
        mSection = nullptr;
        return true;
    }

    bool length(const std::string& text, u64& out)
    {
        out = 0;
        std::istringstream parts(text);
        std::string part;
        // Parts joined by '+' add up: "2+8" is a half plus an eighth, five eighths.
        while (std::getline(parts, part, '+')) {
            size_t digits = 0;
            while (digits < part.size() && std::isdigit(static_cast<unsigned char>(part[digits])))
                ++digits;
            u32 n = 0;
            if (!sourceNumber(part.substr(0, digits), n) || (n != 1 && n != 2 && n != 4 && n != 8 && n != 16 && n != 32))
                return fail("\"" + text + "\" is no length (1, 2, 4, 8, 16 or 32, dotted with '.', 't' for triplets)");
            // `add` is what the last dot added, so each further dot adds half of that: "4." is 1.5
            // quarters and "4.." is 1.75.
            u64 ticks = kWhole / n, add = ticks;
            bool triplet = false;
            for (size_t k = digits; k < part.size(); ++k) {
                // A dot needs an even amount to halve and a triplet needs a length divisible by 3,
                // so every length stays a whole number of ticks; a dot after 't', or a second 't',
                // is refused.
                if (part[k] == '.' && !triplet && add % 2 == 0)
                    ticks += add /= 2;
                else if (part[k] == 't' && !triplet && ticks % 3 == 0)
                    ticks = ticks * 2 / 3, triplet = true;
                else
                    return fail("\"" + text + "\" is no length this score can time");
            }
            out += ticks;
        }
        // Text with no part at all leaves out at 0 and fails here.
        return out > 0 || fail("\"" + text + "\" is no length");
    }

    bool pitch(std::string text, int transpose, u32& key)
    {
        for (char& c : text)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // Drum names are matched first, so "crash" is never read as a c.
        for (const Drum& d : kDrums)
            if (text == d.name) {
                key = d.key;
                return true;
            }
        s32 k = -1;
        if (text.size() > 1 && text[0] == 'n') {
            if (!sourceNumber(text.substr(1), k))
                return fail("\"" + text + "\" is no key number");
        } else if (!text.empty() && text[0] >= 'a' && text[0] <= 'g') {
            static const int kSemitones[7] = {9, 11, 0, 2, 4, 5, 7}; // a b c d e f g
            int semitone = kSemitones[text[0] - 'a'];
            size_t at = 1;
            // An accidental is taken only when something follows it, so in "b4" the b is the note
            // and in "bb4" the second b is a flat.
            if (at + 1 < text.size() && (text[at] == '#' || text[at] == 'b'))
                semitone += text[at++] == '#' ? 1 : -1;
            s32 octave = 0;
            if (!sourceNumber(text.substr(at), octave) || octave < -1 || octave > 9)
                return fail("\"" + text + "\" is no pitch (a letter, '#' or 'b', an octave)");
            // Octave -1 starts at key 0: c4 is 12 * 5 + 0 = 60 and a4 is 12 * 5 + 9 = 69.
            k = 12 * (octave + 1) + semitone;
        } else {
            return fail("\"" + text + "\" is no pitch, rest or drum");
        }
        // The transposition is added before the range check, so a shifted note that leaves 0 to
        // 127 fails.
        k += transpose;
        if (k < 0 || k > 127)
            return fail("\"" + text + "\" lies outside the 128 keys");
        key = u32(k);
        return true;
    }

    bool play(const MusicInstrument& part, PartState& state, const std::vector<std::string>& tokens, int transpose,
              int depth)
    {
        // The depth limit also stops a phrase that calls itself.
        if (depth > kMaxPhraseDepth)
            return fail("phrases nest more than " + std::to_string(kMaxPhraseDepth) + " deep");
        for (const std::string& token : tokens) {
            if (token == "|") {
                // A bar is `meter` quarters long, and a "|" must fall on a bar boundary; otherwise
                // the error gives the ticks into the bar and the bar's number.
                const u64 bar = u64(mSection->meter) * MusicScore::kTicksPerQuarter;
                if (state.position % bar != 0)
                    return fail("part " + part.name + ": a bar line " + std::to_string(state.position % bar) +
                                " ticks into bar " + std::to_string(state.position / bar + 1));
                continue;
            }
            // Loudness, hold and phrase tokens change the state or expand a phrase, and never
            // advance time themselves.
            if (token[0] == 'v' && token.size() > 1 && std::isdigit(static_cast<unsigned char>(token[1]))) {
                if (!sourceNumber(token.substr(1), state.velocity) || state.velocity < 1 || state.velocity > 127)
                    return fail("\"" + token + "\": loudness is 1 to 127");
                continue;
            }
            if (token[0] == '%') {
                if (!sourceNumber(token.substr(1), state.held) || state.held < 5 || state.held > 100)
                    return fail("\"" + token + "\": a note is held for 5 to 100 percent of its length");
                continue;
            }
            if (token[0] == '@') {
                if (!phrase(part, state, token, transpose, depth))
                    return false;
                continue;
            }
            const size_t colon = token.find(':');
            std::string head = token.substr(0, colon);
            // A ":length" sets the length for this token and every later one; without it, the last
            // length is reused. A rest "r" only advances time.
            if (colon != std::string::npos && !length(token.substr(colon + 1), state.length))
                return false;
            if (head != "r") {
                std::vector<std::string> pitches;
                if (!head.empty() && head.front() == '[' && head.back() == ']') {
                    std::istringstream chord(head.substr(1, head.size() - 2));
                    for (std::string p; chord >> p;)
                        pitches.push_back(p);
                }
                else
                    pitches.push_back(head);
                if (pitches.empty())
                    return fail("an empty chord");
                for (const std::string& p : pitches) {
                    u32 key = 0;
                    bool drum = false;
                    // Drum names skip transposition, so a transposed phrase moves only its pitched
                    // notes.
                    for (const Drum& d : kDrums)
                        drum = drum || p == d.name;
                    if (!pitch(p, drum ? 0 : transpose, key))
                        return false;
                    // A little life in the loudness, the same in every build.
                    const s32 lift = s32((state.position * 31 + key * 17) % 7) - 3;
                    // lift runs from -3 to 3: position 0 with key 60 gives 1020 % 7 = 5, so lift
                    // is 2 and loudness 80 plays at 82; the result stays within 1 to 127.
                    const u32 velocity = u32(std::clamp<s32>(s32(state.velocity) + lift, 1, 127));
                    // A '%' setting overrides the instrument's gate: a quarter held at 50 percent
                    // sounds for half its ticks, and never for less than one tick.
                    const f64 gate = state.held ? state.held / 100.0 : part.gate;
                    const u64 held = std::max<u64>(1, u64(f64(state.length) * gate));
                    mSection->notes.push_back({state.position, held, part.channel, key, velocity});
                }
            }
            // Time advances by the length for rests and chords alike; a chord's notes all start
            // together.
            state.position += state.length;
            // Checked at once, so repeated phrases can never pile up notes far past the end.
            const u64 length = mSection->lengthTicks();
            if (state.position > length)
                return fail("part " + part.name + " of section " + mSection->name + " runs " +
                            std::to_string(state.position - length) + " ticks past its " +
                            std::to_string(mSection->bars) + " bars");
        }
        return true;
    }

    bool phrase(const MusicInstrument& part, PartState& state, const std::string& token, int transpose, int depth)
    {
        size_t end = 1;
        while (end < token.size() && token[end] != '+' && token[end] != '-' && token[end] != '*')
            ++end;
        const std::string name = token.substr(1, end - 1);
        int shift = 0;
        u32 times = 1;
        // A '+' or '-' after the name is a transposition: the '+' is skipped before the number is
        // read, and the '-' is kept as its sign. "@riff-2*4" plays riff four times, two semitones
        // down.
        if (end < token.size() && token[end] != '*') {
            const size_t star = token.find('*', end);
            if (!sourceNumber(token.substr(end + (token[end] == '+' ? 1 : 0), star - end - (token[end] == '+' ? 1 : 0)), shift))
                return fail("\"" + token + "\": a transposition is a number of semitones");
            end = star == std::string::npos ? token.size() : star;
        }
        if (end < token.size() && (!sourceNumber(token.substr(end + 1), times) || times < 1 || times > 1000))
            return fail("\"" + token + "\": a repeat is *1 to *1000");
        auto found = mPhrases.find(name);
        if (found == mPhrases.end())
            return fail("no phrase \"" + name + "\"");
        for (u32 i = 0; i < times; ++i) {
            const u64 before = state.position;
            // Shifts add up through nested phrases, and depth + 1 bounds the recursion.
            if (!play(part, state, found->second, transpose + shift, depth + 1))
                return false;
            if (state.position == before)
                break; // without notes or rests, a repeat only sets the same loudness again
        }
        return true;
    }

    MusicScore& mScore;
    std::string& mError;
    u32 mLine = 0;
    f64 mTempo = 120.0;
    u32 mMeter = 4;
    std::map<std::string, std::vector<std::string>> mPhrases;
    // Null outside a section; statement uses it to tell section lines from top-level ones.
    MusicSection* mSection = nullptr;
    std::map<std::string, PartState> mParts;
};

} // namespace

// meter counts quarters per bar, so 2 bars in a meter of 4 last 8 quarters of ticks.
u64 MusicSection::lengthTicks() const { return u64(bars) * meter * MusicScore::kTicksPerQuarter; }

bool parseMusicScore(const std::string& text, MusicScore& out, std::string& error)
{
    // Parsing starts from an empty score; on failure, out holds what was parsed up to the failing
    // line.
    out = {};
    out.sections.reserve(kMaxSections); // the parser keeps a pointer to the section it fills
    Parser parser(out, error);
    return parser.run(text);
}
