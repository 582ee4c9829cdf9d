#pragma once

#include <string>

namespace qm::mkdata {

// A ".quest" file from quest text, one statement a line ('#' starts a comment):
//   quest NAME                 a quest (several per file; a repeated name is merged in the game)
//   event NAME                 an event of the quest
//   object NAME [NAME...]      an object entry standing for the named game objects
//   action NAME[=MODE]         an action of the entry
//   case NAME                  a case of the action
//   rule                       a rule line of the case (alternatives)
//   if CALL                    a condition of the last rule line
//   call CALL                  a call of the last event or case
// where CALL is NAME[|ARG1[|ARG2[|ARG3]]], each field trimmed, an empty argument none.
// Object names and actions are written sorted by name; names longer than their fields
// (127 for quests and objects, 63 for the rest) are refused. 0, or 1 with a message.
int quests(const std::string& text, const std::string& input, const std::string& output);

} // namespace qm::mkdata
