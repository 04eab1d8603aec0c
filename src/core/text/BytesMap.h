#pragma once

#include <QByteArrayView>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lanshi {

/// Hashes the bytes of a text (UTF-8 as the database keeps it) for a map that is searched with a
/// view of bytes, so that looking a text up copies and converts nothing. A pass over a million
/// rows meets the same few thousand names again and again; this is the lookup it does each time.
struct BytesHash {
    using is_transparent = void;
    size_t operator()(std::string_view bytes) const noexcept { return std::hash<std::string_view>{}(bytes); }
};

/// A map from texts, as bytes, to T.
template <typename T> using BytesMap = std::unordered_map<std::string, T, BytesHash, std::equal_to<>>;

inline std::string_view BytesOf(QByteArrayView bytes)
{
    return {bytes.data(), size_t(bytes.size())};
}

} // namespace lanshi
