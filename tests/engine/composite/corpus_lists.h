#pragma once
#include <string>
#include <vector>

namespace compositetest {

// Paths below the corpus's files/ folder.
const std::vector<std::string>& documentsAt40Db();

}  // namespace compositetest
