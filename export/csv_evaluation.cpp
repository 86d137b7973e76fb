#include "csv_evaluation.h"

namespace ferli {

std::string BuildEvaluation(bool, EvaluationTimes& times) {
  times = EvaluationTimes{};
  return {};
}

}  // namespace ferli
