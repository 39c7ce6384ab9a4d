#include "position/fen.h"

bool setupFromFen(const std::string&, int& sideToMoveOut, std::string& error) {
  sideToMoveOut = 0;
  error = "not implemented";
  return false;
}
std::string positionToFen(int) { return std::string(); }
