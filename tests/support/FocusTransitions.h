#pragma once
// The moves after which the keyboard must still be somewhere: the language chosen with the arrows,
// Connect, steps 8 to 10 reached, Yes on step 10, an outcome box closed. Each front end's window
// test plays them with its own keys and boxes and asks its own system where the keyboard is.
#include <vector>

#include "wizard/Layout.h"

namespace focustest {

enum class Act { Down, Up, Return, AltC, AltS, StepDone, LinkFailedBoxYes, ConnectFailedBoxOk };

struct Transition {
  const char* name;
  int fromStep;
  const wizard::layout::Component* focused;  // given the keyboard before the moves
  std::vector<Act> acts;
  int stepAfter;
  const wizard::layout::Component* focusAfter;  // nullptr: any control that can take it
  int languageAfter = 0;
};

inline const std::vector<Transition>& Transitions() {
  namespace layout = wizard::layout;
  static const std::vector<Transition> transitions = {
      {"Down in the language list",
       1,
       &layout::ListBoxSelectLangPort,
       {Act::Down},
       1,
       &layout::ListBoxSelectLangPort,
       1},
      {"Down and Up in the language list",
       1,
       &layout::ListBoxSelectLangPort,
       {Act::Down, Act::Up},
       1,
       &layout::ListBoxSelectLangPort,
       0},
      {"Alt+S from the port list", 5, &layout::ListBoxSelectLangPort, {Act::AltS}, 6, nullptr},
      {"Connect with Return", 6, &layout::ButtonSuivant, {Act::Return}, 7, &layout::ButtonAPropos},
      {"Connect with Alt+C", 6, &layout::ButtonSuivant, {Act::AltC}, 7, nullptr},
      {"step 8 with Quit focused",
       7,
       &layout::ButtonQuitter,
       {Act::StepDone},
       8,
       &layout::ButtonAPropos},
      {"step 8 with Cancel focused",
       7,
       &layout::ButtonPrecedant,
       {Act::StepDone},
       8,
       &layout::ButtonAPropos},
      {"step 9 reached", 8, &layout::ButtonAPropos, {Act::StepDone}, 9, &layout::ButtonAPropos},
      {"step 10 reached", 9, &layout::ButtonAPropos, {Act::StepDone}, 10, &layout::ButtonAPropos},
      {"Yes on step 10 with Return",
       10,
       &layout::ButtonPrecedant,
       {Act::Return},
       4,
       &layout::ButtonPrecedant},
      {"a failure box closed with Yes",
       9,
       &layout::ButtonAPropos,
       {Act::LinkFailedBoxYes},
       4,
       nullptr},
      {"the connection-failed box closed",
       7,
       &layout::ButtonQuitter,
       {Act::ConnectFailedBoxOk},
       4,
       nullptr},
  };
  return transitions;
}

}  // namespace focustest
