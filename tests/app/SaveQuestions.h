// Answers the questions about unsaved changes while it exists: each is
// recorded in Asked and answered with the next of Answers (Cancel when
// they run out), so that commands that ask run without a message box.
#pragma once

#include <QStringList>

#include <vector>

#include "app/BrevantApplication.h"

class SaveQuestions {
 public:
  explicit SaveQuestions(std::vector<TSaveAnswer> answers = {}) : Answers(std::move(answers)) {
    TBrevantApplication::SetSaveQuestion([this](const QString& text) {
      Asked << text;
      if (Answers.empty()) return TSaveAnswer::saCancel;
      const TSaveAnswer answer = Answers.front();
      Answers.erase(Answers.begin());
      return answer;
    });
  }
  ~SaveQuestions() { TBrevantApplication::SetSaveQuestion(nullptr); }
  SaveQuestions(const SaveQuestions&) = delete;
  SaveQuestions& operator=(const SaveQuestions&) = delete;

  QStringList Asked;
  std::vector<TSaveAnswer> Answers;
};
