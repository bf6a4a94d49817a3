#include "voice/voice_models.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <set>
#include <string>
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

std::string Text(VoiceBytes token) {
    return {token.at, token.end};
}

bool StarsFit(const std::string& pattern) {
    return static_cast<std::size_t>(std::count(pattern.begin(), pattern.end(), '*')) <= kMaxStars;
}

// A node id in the only form the check takes: an optional '-' and 1 to
// kMaxIdDigits digits.
bool ReadId(VoiceBytes token, long* id) {
    const bool negative = token.at < token.end && *token.at == '-';
    const std::uint8_t* p = token.at + (negative ? 1 : 0);
    const auto digits = static_cast<std::size_t>(token.end - p);
    if (digits == 0 || digits > kMaxIdDigits) return false;
    *id = 0;
    for (; p < token.end; ++p) {
        if (*p < '0' || *p > '9') return false;
        *id = *id * 10 + (*p - '0');
    }
    if (negative) *id = -*id;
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
    const auto digits = static_cast<std::size_t>(token.end - p);
    if (p == token.at || digits == 0 || digits > kMaxIdDigits) return 0;
    std::uint32_t value = 0;
    for (; p < token.end; ++p) value = value * 10 + (*p - '0');
    return value;
}

// One tree of a model, as far as the PDFs and the states concern it.
struct TreeFacts {
    std::uint32_t state;     // the state it answers for
    bool everyLabel;         // its patterns take any label
    std::uint32_t largestPdf;
};

// What the walk over a model's text knows.
struct ModelText {
    std::set<std::string> questions;
    std::vector<TreeFacts> trees;
};

// "QS name" then "{ pattern , pattern ... }" or any other token, which
// leaves the question without patterns.
bool TakeQuestion(VoiceBytes* text, ModelText* model) {
    VoiceBytes token = {};
    if (NextToken(text, &token) != kToken) return false;
    model->questions.insert(Text(token));
    if (NextToken(text, &token) != kToken) return false;
    if (!Is(token, "{")) return true;
    while (true) {
        if (NextToken(text, &token) != kToken || !StarsFit(Text(token))) return false;
        if (NextToken(text, &token) != kToken) return false;
        if (Is(token, "}")) return true;
    }
}

// The state of a tree's name "...[N]...", 0 when it names none; false for
// a number in another form than 1 to kMaxStateDigits digits.
bool ReadState(const std::string& name, std::uint32_t* state) {
    *state = 0;
    const std::size_t left = name.find('[');
    const std::size_t right = left == std::string::npos ? left : name.find(']', left + 1);
    if (right == std::string::npos) return true;
    const std::string digits = name.substr(left + 1, right - left - 1);
    if (digits.empty() || digits.size() > kMaxStateDigits ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    *state = static_cast<std::uint32_t>(std::stoul(digits));
    return true;
}

// The patterns of a tree's name "{p,p,...}[N]" as the engine splits them:
// after the '{' (and a '('), up to the last '}' (less a ')'), which
// becomes a comma, each piece that a comma ends. False when there is no
// '}' to end them, which the engine would write through a null pointer.
bool ReadTreePatterns(std::string name, TreeFacts* tree) {
    tree->everyLabel = true;
    std::size_t at = name.find('{');
    if (at == std::string::npos) return true;
    at += name.compare(at + 1, 1, "(") == 0 ? 2 : 1;
    std::size_t right = name.rfind('}');
    if (right == std::string::npos || right < at) return false;
    if (at < right && name[right - 1] == ')') --right;
    name[right] = ',';
    tree->everyLabel = false;
    for (std::size_t comma = name.find(',', at); comma != std::string::npos; comma = name.find(',', at)) {
        const std::string pattern = name.substr(at, comma - at);
        if (!StarsFit(pattern)) return false;
        tree->everyLabel = tree->everyLabel || pattern == "*";
        at = comma + 1;
    }
    return true;
}

// The nodes of one tree while its lines are read.
struct TreeNodes {
    std::set<long> named;    // every id a node line has given a child
    std::set<long> pending;  // those without their own line yet
    bool rootDone;
};

// A child of a node: another node by its id, or a leaf by its PDF.
bool TakeChild(VoiceBytes token, TreeNodes* nodes, TreeFacts* tree) {
    long id = 0;
    if (NamesNode(token)) {
        if (!ReadId(token, &id) || id == 0 || !nodes->named.insert(id).second) return false;
        nodes->pending.insert(id);
        return true;
    }
    const std::uint32_t pdf = LeafPdf(token);
    tree->largestPdf = std::max(tree->largestPdf, pdf);
    return pdf > 0;
}

// One line "id question no yes" of a tree: the root (0) first, then each
// node a line has named, once.
bool TakeNodeLine(VoiceBytes id, VoiceBytes* text, const ModelText& model, TreeNodes* nodes,
                  TreeFacts* tree) {
    long value = 0;
    if (!ReadId(id, &value)) return false;
    if (value == 0 ? nodes->rootDone : !nodes->rootDone || nodes->pending.erase(value) != 1) return false;
    nodes->rootDone = true;
    VoiceBytes token = {};
    if (NextToken(text, &token) != kToken || model.questions.count(Text(token)) == 0) return false;
    for (int child = 0; child < 2; ++child) {
        if (NextToken(text, &token) != kToken || !TakeChild(token, nodes, tree)) return false;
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
    TreeNodes nodes = {};
    while (NextToken(text, &token) == kToken) {
        if (Is(token, "}")) return nodes.rootDone && nodes.pending.empty();
        if (!TakeNodeLine(token, text, model, &nodes, tree)) return false;
    }
    return false;
}

// The questions and trees of a model's text, in the engine's order.
bool ReadModelText(VoiceBytes text, ModelText* model) {
    VoiceBytes token = {};
    TokenRead read = kTokenEnd;
    while ((read = NextToken(&text, &token)) == kToken) {
        const std::string name = Text(token);
        TreeFacts tree = {};
        if (name == "QS") {
            if (!TakeQuestion(&text, model)) return false;
            continue;
        }
        if (!ReadState(name, &tree.state)) return false;
        if (tree.state == 0) continue;
        if (!ReadTreePatterns(name, &tree) || !TakeTreeBody(&text, *model, &tree)) return false;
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

bool CheckWindow(VoiceBytes window) {
    // The engine's window tokens are split by spaces, tabs and LFs.
    std::vector<std::string> tokens;
    std::string token;
    for (const std::uint8_t* p = window.at; p <= window.end; ++p) {
        if (p == window.end || *p == ' ' || *p == '\t' || *p == '\n') {
            if (!token.empty()) tokens.push_back(token);
            token.clear();
        } else {
            token += static_cast<char>(*p);
        }
    }
    if (tokens.empty() || tokens[0].size() > 2 || tokens[0].find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const auto width = static_cast<std::uint32_t>(std::stoul(tokens[0]));
    return width % 2 == 1 && width <= kVoiceMaxWindowWidth && tokens.size() > width;
}

bool CheckGvOffContext(VoiceBytes value) {
    // The engine makes it "GV-Off { value }" in a buffer of kTokenCapacity
    // bytes and reads that as a question, its NUL the last byte.
    std::string question = "GV-Off { " + Text(value) + " }";
    if (question.size() >= kTokenCapacity) return false;
    question.push_back('\0');
    const auto* at = reinterpret_cast<const std::uint8_t*>(question.data());
    VoiceBytes text = {at, at + question.size()};
    ModelText model;
    return TakeQuestion(&text, &model);
}

bool CheckSpectrumOption(VoiceBytes value) {
    const std::string option = Text(value);
    const std::size_t gamma = option.find("GAMMA=");
    if (gamma != std::string::npos) {
        const std::size_t end = option.find(',', gamma);
        const std::string digits = option.substr(gamma + 6, end == std::string::npos ? end : end - gamma - 6);
        if (digits.size() != 1 || digits[0] < '0' || digits[0] > '9') return false;
    }
    const std::size_t alpha = option.find("ALPHA=");
    if (alpha == std::string::npos) return true;
    std::size_t at = alpha + 6;
    if (at < option.size() && option[at] == '-') ++at;
    // 0 or 0.digits: a warping factor inside (-1, 1).
    if (option.compare(at, 1, "0") != 0) return false;
    ++at;
    if (at < option.size() && option[at] == '.') {
        ++at;
        while (at < option.size() && option[at] >= '0' && option[at] <= '9') ++at;
    }
    return at == option.size() || option[at] == ',';
}
