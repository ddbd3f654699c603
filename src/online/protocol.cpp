/*
 * Turns messages into JSON text and back, both ways driven by one table of kinds and their fields.
 * Read has a small strict parser gather names and values, checks version and kind, then copies
 * each field the table lists into a Message after a type and range check; Write walks the same
 * list to print it. A field added to the table is therefore read and written with no change to
 * either. The functions at the end pack the board, the cards and a move's events into short texts
 * that travel as single fields.
 */
#include "online/protocol.h"

#include <array>
#include <initializer_list>

#include "core/json.h"

namespace vorlix::online {

namespace {

enum class Type { Text, Whole, Flag };

// One field of a message: its name in the JSON and the Message member it fills. Only the member
// pointer that matches `type` is set and the other two stay null, so `type` must be looked at
// before one of them is used.
struct Field {
    std::string_view name;
    Type type;
    std::string Message::*text = nullptr;
    int Message::*whole = nullptr;
    bool Message::*flag = nullptr;
    int min = 0, max = 0;  // a whole number's range
    size_t longest = 0;    // a text's longest length
};

Field TextField(std::string_view name, std::string Message::*m, size_t longest) {
    return {name, Type::Text, m, nullptr, nullptr, 0, 0, longest};
}
Field WholeField(std::string_view name, int Message::*m, int min, int max) {
    return {name, Type::Whole, nullptr, m, nullptr, min, max, 0};
}
Field FlagField(std::string_view name, bool Message::*m) {
    return {name, Type::Flag, nullptr, nullptr, m};
}

const Field kCode = TextField("code", &Message::code, 16);
const Field kToken = TextField("token", &Message::token, 64);
const Field kLoco = FlagField("loco", &Message::loco);
// A column out of the board is the server's refusal to make, not a malformed message.
const Field kAction = WholeField("kind", &Message::action, 0, 3);
const Field kCol = WholeField("col", &Message::col, -99, 99);
const Field kSeat = WholeField("seat", &Message::seat, 1, 2);
// Read checks only the longest length, so a board of 41 digits passes there; BoardFromText is what
// demands the exact size.
const Field kBoard = TextField("board", &Message::board, 42);
const Field kCards = TextField("cards", &Message::cards, 10);
const Field kTurn = WholeField("turn", &Message::turn, 1, 2);
const Field kResult = WholeField("result", &Message::result, -1, 3);
const Field kMoves = WholeField("moves", &Message::moves, 0, 100000);
const Field kBy = WholeField("by", &Message::by, 1, 2);
const Field kEvents = TextField("events", &Message::events, 300);
const Field kReason = TextField("reason", &Message::reason, 64);
const Field kState = TextField("state", &Message::state, 16);
const Field kSeconds = WholeField("seconds", &Message::seconds, 0, 3600);

struct KindInfo {
    Kind kind;
    std::string_view name;
    std::vector<Field> fields;
};

// Built on the first call and kept until the program ends, so what FindKind and InfoOf hand out
// stays valid. Write prints the fields in the order of the row; Read takes them in any order.
const std::vector<KindInfo>& Kinds() {
    static const std::vector<KindInfo> kinds = {
        {Kind::Create, "create", {kLoco}},
        {Kind::Join, "join", {kCode}},
        {Kind::Resume, "resume", {kCode, kToken}},
        {Kind::Play, "play", {kAction, kCol}},
        {Kind::Replay, "replay", {}},
        {Kind::Leave, "leave", {}},
        {Kind::Ping, "ping", {}},
        {Kind::Room, "room", {kCode, kToken, kSeat}},
        {Kind::State, "state", {kSeat, kLoco, kBoard, kCards, kTurn, kResult, kMoves}},
        {Kind::Moved, "moved", {kBy, kAction, kCol, kEvents, kBoard, kCards, kTurn, kResult}},
        {Kind::Refused, "refused", {kReason}},
        {Kind::Friend, "friend", {kState, kSeconds}},
        {Kind::Closed, "closed", {kReason}},
    };
    return kinds;
}

const KindInfo* FindKind(std::string_view name) {
    for (const KindInfo& k : Kinds())
        if (k.name == name) return &k;
    return nullptr;
}

// Each Kind needs its row in the table: one without would fall through to the first row and be
// written as "create".
const KindInfo& InfoOf(Kind kind) {
    for (const KindInfo& k : Kinds())
        if (k.kind == kind) return k;
    return Kinds().front();
}

// The one reader of the protocol's JSON: a flat object whose values are texts of printable
// ASCII (escapes only for the quote and the backslash), whole numbers of at most nine digits
// and true or false. Anything else, nesting included, is refused: the protocol needs no more.
struct Value {
    enum { Text, Whole, Flag } type;
    std::string text;
    long whole = 0;
    bool flag = false;
};

// Goes through s_ once from left to right, i_ being the next character not yet taken. The text is
// only viewed, so it must outlive the reader. Methods that return an optional give the reason of a
// refusal; nullopt means success.
class Reader {
  public:
    explicit Reader(std::string_view s) : s_(s) {}

    // After a refusal `out` may hold the fields read so far. A comma must be followed by another
    // key, so {"v":1,} ends in "bad key", while {} is accepted here and refused later by Read for
    // want of a version.
    std::optional<std::string> Object(std::vector<std::pair<std::string, Value>>& out) {
        Space();
        if (!Eat('{')) return "not a JSON object";
        Space();
        if (Eat('}')) return End();
        for (;;) {
            Space();
            std::string key;
            if (!Text(key)) return "bad key";
            Space();
            if (!Eat(':')) return "bad object";
            Space();
            Value v{};
            if (auto bad = Val(v)) return bad;
            // A repeated name is refused, not overwritten: Read counts the fields to find extra
            // ones, and a duplicate would spoil that count.
            for (const auto& [k, _] : out)
                if (k == key) return "repeated field";
            if (out.size() >= 16) return "too many fields";
            out.emplace_back(std::move(key), std::move(v));
            Space();
            if (Eat('}')) return End();
            if (!Eat(',')) return "bad object";
        }
    }

  private:
    std::optional<std::string> End() {
        Space();
        if (i_ != s_.size()) return "text after the object";
        return std::nullopt;
    }
    std::optional<std::string> Val(Value& v) {
        if (i_ >= s_.size()) return "bad value";
        const char c = s_[i_];
        if (c == '"') {
            v.type = Value::Text;
            if (!Text(v.text)) return "bad text";
            return std::nullopt;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            v.type = Value::Whole;
            const bool minus = Eat('-');
            size_t digits = 0;
            long n = 0;
            while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') {
                // Nine digits reach 999999999 at most, which fits even a 32-bit long, so the sum
                // below cannot overflow.
                if (++digits > 9) return "number too long";
                n = n * 10 + (s_[i_++] - '0');
            }
            if (digits == 0) return "bad number";
            // The digit loop stops at the first other character: 12.5 leaves the '.' here and gets
            // its own reason. Other leftovers, as in 12x, are refused by Object, which wants a
            // comma or a closing brace next.
            if (i_ < s_.size() && (s_[i_] == '.' || s_[i_] == 'e' || s_[i_] == 'E'))
                return "not a whole number";
            v.whole = minus ? -n : n;
            return std::nullopt;
        }
        if (Word("true")) {
            v.type = Value::Flag;
            v.flag = true;
            return std::nullopt;
        }
        if (Word("false")) {
            v.type = Value::Flag;
            return std::nullopt;
        }
        if (c == '{' || c == '[') return "nested value";
        return "bad value";
    }
    bool Text(std::string& out) {
        if (!Eat('"')) return false;
        while (i_ < s_.size()) {
            char c = s_[i_++];
            if (c == '"') return true;
            if (c == '\\') {
                if (i_ >= s_.size()) return false;
                c = s_[i_++];
                if (c != '"' && c != '\\') return false;
            } else if (c < 0x20 || c > 0x7e) {
                // Where char is signed, bytes from 0x80 up are negative and fail the first test;
                // where it is unsigned they fail the second. Text beyond ASCII is refused either
                // way.
                return false;
            }
            out += c;
        }
        return false;
    }
    bool Word(std::string_view w) {
        if (s_.substr(i_, w.size()) != w) return false;
        i_ += w.size();
        return true;
    }
    bool Eat(char c) {
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    void Space() {
        while (i_ < s_.size() &&
               (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t'))
            ++i_;
    }

    std::string_view s_;
    size_t i_ = 0;
};

}  // namespace

Message Refusal(std::string reason) {
    Message m;
    m.kind = Kind::Refused;
    m.reason = std::move(reason);
    return m;
}

std::string_view KindName(Kind kind) {
    return InfoOf(kind).name;
}

std::variant<Message, std::string> Read(std::string_view text) {
    if (text.size() > kMaxBytes) return std::string("message too long");
    std::vector<std::pair<std::string, Value>> fields;
    if (auto bad = Reader(text).Object(fields)) return *bad;
    const Value* v = nullptr;
    const Value* t = nullptr;
    for (const auto& [k, val] : fields) {
        if (k == "v") v = &val;
        if (k == "t") t = &val;
    }
    if (!v || v->type != Value::Whole) return std::string("no version");
    if (v->whole != kVersion) return std::string("unsupported version");
    if (!t || t->type != Value::Text) return std::string("no kind");
    const KindInfo* info = FindKind(t->text);
    if (!info) return std::string("unknown kind");
    // The two extra are "v" and "t". With repeats already refused, an equal count and each listed
    // name found leave no place for a stranger: {"v":1,"t":"play","kind":0,"row":3} has the right
    // four, but then fails as "missing col".
    if (fields.size() != info->fields.size() + 2) return std::string("wrong fields");
    Message m;
    m.kind = info->kind;
    for (const Field& f : info->fields) {
        const Value* got = nullptr;
        for (const auto& [k, val] : fields)
            if (k == f.name) got = &val;
        if (!got) return "missing " + std::string(f.name);
        switch (f.type) {
            case Type::Text:
                if (got->type != Value::Text || got->text.size() > f.longest)
                    return "bad " + std::string(f.name);
                m.*f.text = got->text;
                break;
            case Type::Whole:
                if (got->type != Value::Whole || got->whole < f.min || got->whole > f.max)
                    return "bad " + std::string(f.name);
                m.*f.whole = int(got->whole);
                break;
            case Type::Flag:
                if (got->type != Value::Flag) return "bad " + std::string(f.name);
                m.*f.flag = got->flag;
                break;
        }
    }
    return m;
}

// Checks no range or length, so a value outside the table's limits is written as it is and refused
// by Read at the other end. Members that are not in the kind's row are left out, whatever they
// hold.
std::string Write(const Message& m) {
    const KindInfo& info = InfoOf(m.kind);
    std::string out = "{\"v\":" + std::to_string(kVersion) + ",\"t\":";
    vx::AppendJsonString(out, info.name);
    for (const Field& f : info.fields) {
        out += ',';
        vx::AppendJsonString(out, f.name);
        out += ':';
        switch (f.type) {
            case Type::Text:
                vx::AppendJsonString(out, m.*f.text);
                break;
            case Type::Whole:
                out += std::to_string(m.*f.whole);
                break;
            case Type::Flag:
                out += (m.*f.flag) ? "true" : "false";
                break;
        }
    }
    out += '}';
    return out;
}

std::string BoardText(const reglas::Estado& estado) {
    std::string s;
    for (int c : estado.celdas) s += char('0' + c);
    return s;
}

std::optional<reglas::Estado> BoardFromText(std::string_view text) {
    reglas::Estado e;
    if (text.size() != e.celdas.size()) return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '2') return std::nullopt;
        e.celdas[i] = text[i] - '0';
    }
    return e;
}

std::string CardsText(const std::vector<reglas::ColaTurnos::Carta>& cartas) {
    std::string s;
    for (const auto& c : cartas) s += char('0' + int(c.tipo));
    return s;
}

std::string EventsText(const std::vector<reglas::Evento>& eventos) {
    // Indexed by the value of `suceso`, so the letters must keep that enum's order and a new value
    // needs a letter here. Value 0 at x 3, y 0 gives "c30"; x and y must stay below 10 to take one
    // character each.
    static constexpr std::array<char, 5> kLetters = {'c', 'd', 'r', 's', 'b'};
    std::string s;
    for (const auto& e : eventos) {
        s += kLetters[size_t(e.suceso)];
        s += char('0' + e.x);
        s += char('0' + e.y);
    }
    return s;
}

}  // namespace vorlix::online
