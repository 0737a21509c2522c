#pragma once

#include <optional>

#include "store/lists.h"

namespace rules {

// The field the main window searches by: its three option buttons.
enum class SearchField { Name, Price, Time };

// The dish list's search for a text typed into the search box. A name search takes any text,
// the empty one too (every named dish); a price or time search needs a text, so none comes back
// for an empty one and the window asks for it. A price or time text is an optional operator
// <, >, =, <=, >= or <> (= when none) and a number of at most 18 whole digits, a comma or a dot
// before its fraction, spaces around either; any other text gives a refused search: the list
// then stays closed, and says why, until the next search.
std::optional<store::DishSearch> readSearch(SearchField field, const QString& text);

}  // namespace rules
