// JSON helpers: the only place that turns nlohmann's exceptions into error text, and the one reader of outside
// JSON, which bounds its nesting and refuses keys given twice.
#include "engine/io/json.h"

#include <set>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace engine::json {
namespace {

// Builds the tree from the parser's events (nlohmann's parser itself keeps no call stack per level, so no text
// can exhaust ours while it is read). A fault (too deep, a key given twice) stops the parse; when reading the
// members of a top-level object one by one, it only leaves out the member it lies in and the parse goes on.
class Builder final : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit Builder(std::vector<Refused>* refused) : m_refused(refused) {}

    nlohmann::json take_root() { return std::move(m_root); }
    const std::string& error() const { return m_error; }

    bool null() override { return add(nullptr); }
    bool boolean(bool v) override { return add(v); }
    bool number_integer(number_integer_t v) override { return add(v); }
    bool number_unsigned(number_unsigned_t v) override { return add(v); }
    bool number_float(number_float_t v, const string_t&) override { return add(v); }
    bool string(string_t& v) override { return add(std::move(v)); }
    bool binary(binary_t&) override { return fault("the text", "holds binary data"); }  // never from JSON text
    bool start_object(std::size_t) override { return open(nlohmann::json::object()); }
    bool start_array(std::size_t) override { return open(nlohmann::json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& k) override {
        if (m_skip_depth > 0) return true;
        nlohmann::json& object = *m_open.back();
        if (m_open.size() == 1) m_member = k;
        const bool member_key = in_members() && m_open.size() == 1;
        if (object.contains(k) || (member_key && m_refused_keys.count(k) != 0)) {
            if (member_key) {
                // Our own writer never repeats a key: a later copy was added by hand or by another program, so
                // the first copy stands and the later ones are read past (the caller keeps the file aside).
                if (m_repeated_keys.insert(k).second) m_refused->push_back({k, "appears twice (its first copy is read)"});
                m_skip_next = true;
                return true;
            }
            return fault("an object", fmt::format("holds the key {} twice", key_text(k)));
        }
        m_key = std::move(k);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        m_error = e.what();
        return false;
    }

private:
    bool in_members() const { return m_refused != nullptr && !m_open.empty() && m_open.front()->is_object(); }

    // Values of a member being left out are read past, level by level, until it is over.
    bool skipping_value(bool opens, bool closes) {
        if (m_skip_next) {
            m_skip_next = false;
            if (opens) m_skip_depth = 1;
            return true;
        }
        if (m_skip_depth == 0) return false;
        if (opens) ++m_skip_depth;
        if (closes) --m_skip_depth;
        return true;
    }

    bool add(nlohmann::json v) {
        if (skipping_value(false, false)) return true;
        place(std::move(v));
        return true;
    }

    bool open(nlohmann::json container) {
        if (skipping_value(true, false)) return true;
        if (m_open.size() >= static_cast<std::size_t>(k_max_depth))
            return fault("the text", fmt::format("nests deeper than {} levels", k_max_depth), 1);
        m_open.push_back(place(std::move(container)));
        return true;
    }

    bool close() {
        if (skipping_value(false, true)) return true;
        m_open.pop_back();
        return true;
    }

    nlohmann::json* place(nlohmann::json v) {
        if (m_open.empty()) {
            m_root = std::move(v);
            return &m_root;
        }
        nlohmann::json& parent = *m_open.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        return &(parent[m_key] = std::move(v));
    }

    // `why` follows the subject of the fault, or the member's key when only that member is left out. `opening`
    // is 1 when the fault is a level about to open, which then also has to be read past.
    bool fault(const char* subject, std::string why, std::size_t opening = 0) {
        if (!in_members()) {
            m_error = std::string(subject) + " " + why;
            return false;
        }
        // Inside a member of the top-level object: that member is left out, the others are read on.
        m_skip_depth = static_cast<int>(m_open.size() - 1 + opening);
        m_open.resize(1);
        m_open.front()->erase(m_member);
        m_refused_keys.insert(m_member);
        m_refused->push_back({m_member, std::move(why)});
        if (m_skip_depth == 0) m_skip_next = true;
        return true;
    }

    std::vector<Refused>* m_refused;  // null: the first fault refuses the whole text
    nlohmann::json m_root;
    std::vector<nlohmann::json*> m_open;  // the arrays and objects being filled, outermost first
    std::string m_key;                    // of the value about to be placed in the innermost object
    std::string m_member;                 // key of the top-level member being read
    std::set<std::string> m_refused_keys;
    std::set<std::string> m_repeated_keys;
    int m_skip_depth = 0;  // levels of a left-out member still open
    bool m_skip_next = false;
    std::string m_error;
};

std::optional<nlohmann::json> run(std::string_view text, std::vector<Refused>* refused, std::string* error) {
    Builder builder(refused);
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
    if (!ok) {
        if (error) *error = builder.error();
        return std::nullopt;
    }
    return builder.take_root();
}

}  // namespace

std::string key_text(std::string_view key) {
    constexpr std::size_t k_shown = 60;
    const bool cut = key.size() > k_shown;
    std::string shown = dump(nlohmann::json(std::string(key.substr(0, k_shown))));
    if (cut) shown.insert(shown.size() - 1, "...");
    return shown;
}

std::optional<nlohmann::json> parse(std::string_view text, std::string* error) { return run(text, nullptr, error); }

std::optional<nlohmann::json> parse_members(std::string_view text, std::vector<Refused>& refused,
                                            std::string* error) {
    return run(text, &refused, error);
}

std::string dump(const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

std::string dump(const nlohmann::ordered_json& j) {
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace engine::json
