#include "voice/voice_models.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kTokenCapacity = 1024;  // the engine's token buffer, its terminating NUL included
// '*' in one pattern: the engine tries every split of a label at each one,
// so that a pattern of many takes time that grows as a power of them; the
// voice's patterns have 2 at most.
constexpr std::size_t kMaxStars = 4;
constexpr std::size_t kMaxIdDigits = 9;  // a node id or PDF number that atoi reads without overflow
constexpr std::size_t kMaxStateDigits = 2;

enum TokenRead { kTokenEnd, kToken, kTokenBad };

// The engine's token ends at the first NUL, as its C string does.
VoiceBytes AsCString(const std::uint8_t* at, const std::uint8_t* end) {
    return {at, std::find(at, end, std::uint8_t{0})};
}

bool IsQuote(std::uint8_t c, bool single, bool twin) {
    return (single && c == '\'') || (twin && c == '"');
}

// The next token as the engine reads a model's text: spaces and LFs
// skipped; a ' and then a " each open a quote that the same mark closes
// (the byte after the opening quote is the token's, whatever it is); a ","
// stands alone; an unquoted token ends at a space, an LF or the end of the
// text, whose last byte the engine leaves out of it. kTokenBad for a
// quote left open, which the engine would read past the end, or a token
// too long for its buffer.
TokenRead NextToken(VoiceBytes* text, VoiceBytes* token) {
    const std::uint8_t*& p = text->at;
    if (p == text->end) return kTokenEnd;
    std::uint8_t c = *p++;
    while (c == ' ' || c == '\n') {
        if (p == text->end) return kTokenEnd;
        c = *p++;
    }
    const bool single = c == '\'' && p != text->end;
    if (c == '\'' && !single) return kTokenEnd;
    if (single) c = *p++;
    const bool twin = c == '"' && p != text->end;
    if (c == '"' && !twin) return kTokenEnd;
    if (twin) c = *p++;
    if (c == ',') {
        *token = {p - 1, p};
        return kToken;
    }
    const std::uint8_t* start = p - 1;
    while (static_cast<std::size_t>(p - start) < kTokenCapacity) {
        if (p == text->end) {
            *token = AsCString(start, p);
            return single || twin ? kTokenBad : kToken;
        }
        c = *p++;
        const bool unquotedEnd = !single && !twin && (c == ' ' || c == '\n' || p == text->end);
        if (IsQuote(c, single, twin) || unquotedEnd) {
            *token = AsCString(start, p - 1);
            return kToken;
        }
    }
    return kTokenBad;
}

bool Is(VoiceBytes token, const char* text) {
    const std::size_t n = std::strlen(text);
    return static_cast<std::size_t>(token.end - token.at) == n && std::memcmp(token.at, text, n) == 0;
}

bool Same(VoiceBytes a, VoiceBytes b) {
    return std::equal(a.at, a.end, b.at, b.end);
}

bool StarsFit(VoiceBytes pattern) {
    return static_cast<std::size_t>(std::count(pattern.at, pattern.end, '*')) <= kMaxStars;
}

const std::uint8_t* Find(VoiceBytes text, std::uint8_t c) {
    return std::find(text.at, text.end, c);
}

// A number of 1 to digits decimal digits, all of text.
bool ReadDigits(VoiceBytes text, std::size_t digits, std::uint32_t* value) {
    const auto n = static_cast<std::size_t>(text.end - text.at);
    if (n == 0 || n > digits) return false;
    *value = 0;
    for (const std::uint8_t* p = text.at; p < text.end; ++p) {
        if (*p < '0' || *p > '9') return false;
        *value = *value * 10 + (*p - '0');
    }
    return true;
}

// The engine takes a token of digits and '-' alone for a node, any other
// for a leaf.
bool NamesNode(VoiceBytes token) {
    return std::all_of(token.at, token.end, [](std::uint8_t c) { return (c >= '0' && c <= '9') || c == '-'; });
}

// A leaf's PDF: the number its name ends with, as the engine reads it; 0
// when it ends with none, has no other byte before it or too many digits.
std::uint32_t LeafPdf(VoiceBytes token) {
    const std::uint8_t* p = token.end;
    while (p > token.at && p[-1] >= '0' && p[-1] <= '9') --p;
    std::uint32_t value = 0;
    return p != token.at && ReadDigits({p, token.end}, kMaxIdDigits, &value) ? value : 0;
}

// One tree of a model, as far as the PDFs and the states concern it.
struct TreeFacts {
    std::uint32_t state;     // the state it answers for
    bool everyLabel;         // its patterns take any label
    std::uint32_t largestPdf;
};

// What the walk over a model's text knows.
struct ModelText {
    std::vector<VoiceBytes> questions;  // their names, inside the text
    std::vector<TreeFacts> trees;
    std::size_t idLimit;                // node ids run from -1 to -idLimit
};

bool Asked(const ModelText& model, VoiceBytes name) {
    return std::any_of(model.questions.begin(), model.questions.end(), [name](VoiceBytes q) { return Same(q, name); });
}

// "QS name" then "{ pattern , pattern ... }" or any other token, which
// leaves the question without patterns.
bool TakeQuestion(VoiceBytes* text, ModelText* model) {
    VoiceBytes token = {};
    if (NextToken(text, &token) != kToken) return false;
    model->questions.push_back(token);
    if (NextToken(text, &token) != kToken) return false;
    if (!Is(token, "{")) return true;
    while (true) {
        if (NextToken(text, &token) != kToken || !StarsFit(token)) return false;
        if (NextToken(text, &token) != kToken) return false;
        if (Is(token, "}")) return true;
    }
}

// The state of a tree's name "...[N]...", 0 when it names none; false for
// a number in another form than 1 to kMaxStateDigits digits.
bool ReadState(VoiceBytes name, std::uint32_t* state) {
    *state = 0;
    const std::uint8_t* left = Find(name, '[');
    const std::uint8_t* right = left == name.end ? left : Find({left + 1, name.end}, ']');
    return right == name.end || ReadDigits({left + 1, right}, kMaxStateDigits, state);
}

// The patterns of a tree's name "{p,p,...}[N]" as the engine splits them:
// after the '{' (and a '('), up to the last '}' (less a ')'), which
// becomes a comma, each piece that a comma ends. False when there is no
// '}' to end them, which the engine would write through a null pointer.
bool ReadTreePatterns(VoiceBytes name, TreeFacts* tree) {
    tree->everyLabel = true;
    const std::uint8_t* at = Find(name, '{');
    if (at == name.end) return true;
    at += at + 1 < name.end && at[1] == '(' ? 2 : 1;
    const std::uint8_t* right = name.end;
    while (right > at && right[-1] != '}') --right;
    if (right == at) return false;
    --right;
    if (at < right && right[-1] == ')') --right;
    tree->everyLabel = false;
    // The pieces up to right, then the one that right's comma ends, then
    // any that commas after it end.
    while (at <= right) {
        const std::uint8_t* comma = std::find(at, right, ',');
        const VoiceBytes pattern = {at, comma};
        if (!StarsFit(pattern)) return false;
        tree->everyLabel = tree->everyLabel || Is(pattern, "*");
        at = comma + 1;
    }
    for (const std::uint8_t* comma = Find({at, name.end}, ','); comma != name.end; comma = Find({at, name.end}, ',')) {
        const VoiceBytes pattern = {at, comma};
        if (!StarsFit(pattern)) return false;
        tree->everyLabel = tree->everyLabel || Is(pattern, "*");
        at = comma + 1;
    }
    return true;
}

// A node id as the check takes it: '-' and 1 to kMaxIdDigits digits, no
// more than the text could hold lines for; 0 for the root alone.
bool ReadId(VoiceBytes token, const ModelText& model, std::size_t* id) {
    std::uint32_t value = 0;
    if (Is(token, "0")) {
        *id = 0;
        return true;
    }
    if (token.at == token.end || *token.at != '-' || !ReadDigits({token.at + 1, token.end}, kMaxIdDigits, &value)) {
        return false;
    }
    *id = value;
    return value > 0 && value <= model.idLimit;
}

// The nodes of one tree while its lines are read: for each id, 0 when no
// line has named it yet, kNamed once one has, kDefined once its own line
// has come.
constexpr std::uint8_t kNamed = 1;
constexpr std::uint8_t kDefined = 2;
struct TreeNodes {
    std::vector<std::uint8_t> state;  // by id, the root's at 0
    std::size_t pending;              // named and not yet defined
};

// A child of a node: another node by its id, or a leaf by its PDF.
bool TakeChild(VoiceBytes token, const ModelText& model, TreeNodes* nodes, TreeFacts* tree) {
    std::size_t id = 0;
    if (NamesNode(token)) {
        if (!ReadId(token, model, &id) || id == 0 || nodes->state[id] != 0) return false;
        nodes->state[id] = kNamed;
        ++nodes->pending;
        return true;
    }
    const std::uint32_t pdf = LeafPdf(token);
    tree->largestPdf = std::max(tree->largestPdf, pdf);
    return pdf > 0;
}

// One line "id question no yes" of a tree: the root (0) first, then each
// node a line has named, once.
bool TakeNodeLine(VoiceBytes idToken, VoiceBytes* text, const ModelText& model, TreeNodes* nodes,
                  TreeFacts* tree) {
    std::size_t id = 0;
    if (!ReadId(idToken, model, &id)) return false;
    const std::uint8_t expected = id == 0 ? 0 : kNamed;
    if (nodes->state[id] != expected || (id != 0 && nodes->state[0] != kDefined)) return false;
    nodes->state[id] = kDefined;
    if (id != 0) --nodes->pending;
    VoiceBytes token = {};
    if (NextToken(text, &token) != kToken || !Asked(model, token)) return false;
    for (int child = 0; child < 2; ++child) {
        if (NextToken(text, &token) != kToken || !TakeChild(token, model, nodes, tree)) return false;
    }
    return true;
}

// A tree's body: "{ lines }", or a single leaf.
bool TakeTreeBody(VoiceBytes* text, const ModelText& model, TreeFacts* tree) {
    VoiceBytes token = {};
    if (NextToken(text, &token) != kToken) return false;
    if (!Is(token, "{")) {
        tree->largestPdf = LeafPdf(token);
        return tree->largestPdf > 0;
    }
    TreeNodes nodes = {std::vector<std::uint8_t>(model.idLimit + 1, 0), 0};
    while (NextToken(text, &token) == kToken) {
        if (Is(token, "}")) return nodes.state[0] == kDefined && nodes.pending == 0;
        if (!TakeNodeLine(token, text, model, &nodes, tree)) return false;
    }
    return false;
}

// The questions and trees of a model's text, in the engine's order.
bool ReadModelText(VoiceBytes text, ModelText* model) {
    // A node's line takes more than 4 bytes: no id of the text can be larger.
    model->idLimit = static_cast<std::size_t>(text.end - text.at) / 4;
    VoiceBytes token = {};
    TokenRead read = kTokenEnd;
    while ((read = NextToken(&text, &token)) == kToken) {
        TreeFacts tree = {};
        if (Is(token, "QS")) {
            if (!TakeQuestion(&text, model)) return false;
            continue;
        }
        if (!ReadState(token, &tree.state)) return false;
        if (tree.state == 0) continue;
        if (!ReadTreePatterns(token, &tree) || !TakeTreeBody(&text, *model, &tree)) return false;
        model->trees.push_back(tree);
    }
    return read == kTokenEnd;
}

std::uint32_t ReadLittleEndian32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The PDFs: a 32-bit count for each tree (one when there are none), then
// that many PDFs of floatsEach floats, in the trees' order, filling pdf.
bool CheckPdfs(VoiceBytes pdf, const std::vector<TreeFacts>& trees, std::uint64_t floatsEach) {
    const std::size_t treeCount = std::max<std::size_t>(trees.size(), 1);
    const auto size = static_cast<std::uint64_t>(pdf.end - pdf.at);
    if (size < 4 * std::uint64_t{treeCount}) return false;
    std::uint64_t bytes = 4 * std::uint64_t{treeCount};
    for (std::size_t i = 0; i < treeCount; ++i) {
        const std::uint32_t count = ReadLittleEndian32(pdf.at + 4 * i);
        if (count == 0 || (i < trees.size() && trees[i].largestPdf > count)) return false;
        bytes += std::uint64_t{count} * floatsEach * 4;
        if (bytes > size) return false;
    }
    return bytes == size;
}

// Each state that looks the model up finds a tree, as the engine would
// otherwise read past its PDFs.
bool StatesCovered(const std::vector<TreeFacts>& trees, std::uint32_t states) {
    if (trees.empty()) return true;
    for (std::uint32_t s = 2; s < states + 2; ++s) {
        const bool found = std::any_of(trees.begin(), trees.end(),
                                       [s](const TreeFacts& t) { return t.state == s && t.everyLabel; });
        if (!found) return false;
    }
    return true;
}

}  // namespace

bool CheckModel(VoiceBytes tree, VoiceBytes pdf, const ModelShape& shape) {
    if (shape.vectorLength == 0 || shape.vectorLength > kVoiceMaxVectorLength || shape.windows == 0) {
        return false;
    }
    ModelText model;
    if (!ReadModelText(tree, &model) || !StatesCovered(model.trees, shape.states)) return false;
    const std::uint64_t floatsEach = std::uint64_t{shape.vectorLength} * shape.windows * 2 + (shape.msd ? 1 : 0);
    return CheckPdfs(pdf, model.trees, floatsEach);
}

// The next token of a window, split as the engine splits them: by
// spaces, tabs and LFs. False at the end.
bool NextWindowToken(VoiceBytes* text, VoiceBytes* token) {
    const auto isSpace = [](std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n'; };
    text->at = std::find_if_not(text->at, text->end, isSpace);
    if (text->at == text->end) return false;
    *token = {text->at, std::find_if(text->at, text->end, isSpace)};
    text->at = token->end;
    return true;
}

bool CheckWindow(VoiceBytes window) {
    VoiceBytes token = {};
    std::uint32_t width = 0;
    if (!NextWindowToken(&window, &token) || !ReadDigits(token, 2, &width)) return false;
    std::uint32_t coefficients = 0;
    while (coefficients < width && NextWindowToken(&window, &token)) ++coefficients;
    return width % 2 == 1 && width <= kVoiceMaxWindowWidth && coefficients == width;
}

bool CheckGvOffContext(VoiceBytes value) {
    // The engine makes it "GV-Off { value }" in a buffer of kTokenCapacity
    // bytes and reads that as a question, its NUL the last byte.
    static const char kStart[] = "GV-Off { ";
    static const char kEnd[] = " }";
    const auto size = static_cast<std::size_t>(value.end - value.at);
    if (sizeof kStart - 1 + size + sizeof kEnd > kTokenCapacity) return false;
    std::uint8_t question[kTokenCapacity];
    std::memcpy(question, kStart, sizeof kStart - 1);
    std::memcpy(question + sizeof kStart - 1, value.at, size);
    std::memcpy(question + sizeof kStart - 1 + size, kEnd, sizeof kEnd);  // its NUL too
    VoiceBytes text = {question, question + sizeof kStart - 1 + size + sizeof kEnd};
    ModelText model = {};
    return TakeQuestion(&text, &model);
}

// The text after the first "key" in option, up to the next comma; false
// when there is no key.
bool FindOption(VoiceBytes option, const char* key, VoiceBytes* value) {
    const std::size_t n = std::strlen(key);
    const std::uint8_t* at = std::search(option.at, option.end, key, key + n);
    if (at == option.end) return false;
    *value = {at + n, std::find(at + n, option.end, ',')};
    return true;
}

bool CheckSpectrumOption(VoiceBytes option) {
    VoiceBytes value = {};
    std::uint32_t gamma = 0;
    if (FindOption(option, "GAMMA=", &value) && !ReadDigits(value, 1, &gamma)) return false;
    if (!FindOption(option, "ALPHA=", &value)) return true;
    // 0 or 0.digits, signed or not: a warping factor inside (-1, 1).
    const std::uint8_t* p = value.at;
    if (p < value.end && *p == '-') ++p;
    if (p == value.end || *p != '0') return false;
    ++p;
    if (p < value.end && *p == '.') ++p;
    std::uint32_t digits = 0;
    return p == value.end || ReadDigits({p, value.end}, kMaxIdDigits, &digits);
}
