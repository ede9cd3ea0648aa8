// Reading what a recorded run left behind: its output in order, and the rows of the stores it wrote.
#pragma once

#include <string>
#include <vector>

// True when each of `texts` appears in `output`, each after the one before it.
bool inOrder(const std::string& output, const std::vector<std::string>& texts);

// The rows an SQL query gives on the SQLite file at `path` (opened read-only), each as its columns joined by "|";
// none when the file cannot be opened.
std::vector<std::string> queryRows(const std::string& path, const std::string& sql);
