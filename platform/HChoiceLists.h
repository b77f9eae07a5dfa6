// Choice lists: a choice item of the parameter dialog built from its texts, and what the
// drop-down list or icon menu that waits now offers (sessions check it through these).
#pragma once

#include "platform/HParamDialog.h"
#include "state/ShortString.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace vumo {

// A choice item labelled by message label: entries 1..n of its list, chosen value 1..n.
void SetChoiceItem(TDialogItem& item, int16_t label, float value,
                   std::initializer_list<Str255> entries);

// The entries of the drop-down list that is open now, joined by "|"; empty when none is open.
std::string OpenDropDownTexts();
// The explanation lines beside the icon menu that waits now, those not empty joined by "|".
std::string OpenIconMenuExplanation();

} // namespace vumo
