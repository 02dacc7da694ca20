// The values that cross the engine's channels: a small tagged union with no
// dependency beyond the standard library, so that the host (which links no Qt)
// and the application share one definition.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zo {

struct Value;
using ValueList = std::vector<Value>;
// Keys may be any value; order is kept as written.
using ValueMap = std::vector<std::pair<Value, Value>>;

struct Value {
    using Storage =
        std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, std::string,
                     std::vector<std::uint8_t>, std::vector<std::int32_t>,
                     std::vector<std::int64_t>, std::vector<double>, ValueList, ValueMap>;
    Storage v;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b)
        : v(b) {}
    Value(std::int32_t i)
        : v(i) {}
    Value(std::int64_t i)
        : v(i) {}
    Value(double d)
        : v(d) {}
    Value(const char* s)
        : v(std::string(s)) {}
    Value(std::string s)
        : v(std::move(s)) {}
    Value(std::vector<std::uint8_t> b)
        : v(std::move(b)) {}
    Value(std::vector<std::int32_t> b)
        : v(std::move(b)) {}
    Value(std::vector<std::int64_t> b)
        : v(std::move(b)) {}
    Value(std::vector<double> b)
        : v(std::move(b)) {}
    Value(ValueList l)
        : v(std::move(l)) {}
    Value(ValueMap m)
        : v(std::move(m)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(v); }
    template <typename T>
    bool is() const {
        return std::holds_alternative<T>(v);
    }
    template <typename T>
    const T* get() const {
        return std::get_if<T>(&v);
    }

    // The entry under a text key of a map value; null when absent or not a map.
    const Value* find(const std::string& key) const;

    friend bool operator==(const Value& a, const Value& b) { return a.v == b.v; }
};

} // namespace zo
