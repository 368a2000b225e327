#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

namespace vorda {

// Every enumeration of the station has a text form "<Enum>.<member>"; stored keys and
// debug lines use it. An enumeration opts in by specialising EnumNames with its own name
// and its members' names in declaration order (the enumerators must count from 0).
//
//   template <> struct EnumNames<TableStatus> {
//       static constexpr std::string_view enumName = "TableStatus";
//       static constexpr std::array<std::string_view, 4> members{"open", "busy", ...};
//   };
template <typename E>
struct EnumNames;

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames<E>::enumName;
    EnumNames<E>::members;
};

template <NamedEnum E>
constexpr std::size_t enumCount()
{
    return EnumNames<E>::members.size();
}

// All members in declaration order.
template <NamedEnum E>
constexpr std::array<E, EnumNames<E>::members.size()> enumValues()
{
    std::array<E, EnumNames<E>::members.size()> values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<E>(i);
    return values;
}

template <NamedEnum E>
constexpr std::size_t enumIndex(E value)
{
    return static_cast<std::size_t>(value);
}

// The member's own name ("busy").
template <NamedEnum E>
QString enumMemberName(E value)
{
    const std::size_t i = enumIndex(value);
    if (i >= EnumNames<E>::members.size())
        return QString();
    const std::string_view name = EnumNames<E>::members[i];
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// The qualified text form ("TableStatus.busy").
template <NamedEnum E>
QString enumText(E value)
{
    const std::string_view enumName = EnumNames<E>::enumName;
    return QString::fromLatin1(enumName.data(), qsizetype(enumName.size())) + QLatin1Char('.')
        + enumMemberName(value);
}

// The member with that own name, exactly as written.
template <NamedEnum E>
std::optional<E> enumFromName(QStringView name)
{
    const auto &members = EnumNames<E>::members;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (name == QLatin1String(members[i].data(), qsizetype(members[i].size())))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

// The member that a code counted from 1 names; absent outside the members.
template <NamedEnum E>
std::optional<E> enumFromCode(std::optional<qint64> code)
{
    if (!code || *code < 1 || *code > qint64(enumCount<E>()))
        return std::nullopt;
    return static_cast<E>(*code - 1);
}

template <NamedEnum E>
qint64 enumCode(E value)
{
    return qint64(enumIndex(value)) + 1;
}

} // namespace vorda
