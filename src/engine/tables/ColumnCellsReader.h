// Reading the cells of a file's columns on helper threads while the rest of the file is still being parsed.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TableColumnText.h"
#include "TableRecords.h"

namespace zr::tables {

// A column whose text is complete is handed over with add(); large texts are read on up to parallelThreads()
// helpers meanwhile, small ones are left for finish(), so small files start no thread. The text stays here while
// it is read and goes back to its column record in finish().
class ColumnCellsReader {
 public:
  // Texts below this size are not worth a thread of their own.
  static constexpr size_t kHelpedText = size_t(64) << 10;

  ColumnCellsReader() = default;
  // Stops the helpers after the column each is reading; cells not yet taken by finish() are dropped.
  ~ColumnCellsReader();
  ColumnCellsReader(const ColumnCellsReader&) = delete;
  ColumnCellsReader& operator=(const ColumnCellsReader&) = delete;

  // Takes the text of column record `index` to be read as cells of `type` (a made column type).
  void add(size_t index, ColumnType type, std::string text);

  // Reads whatever no helper has taken, waits for the helpers and gives each text back to `columns`. The cells
  // come back by column index, a column not handed over as ColumnCells() (not isRead()). An exception thrown
  // while reading is rethrown here.
  std::vector<ColumnCells> finish(Columns& columns);

 private:
  struct Job {
    size_t index;
    ColumnType type;
    std::string text;
    ColumnCells cells;
  };

  void help();
  // Reads the next job nobody has taken; false when there is none.
  bool readNext();
  void stopHelpers();

  std::deque<Job> m_jobs;  // a deque keeps each job in place while it is being read
  size_t m_next = 0;       // the next job nobody has taken
  bool m_closed = false;
  std::exception_ptr m_error;
  std::mutex m_mutex;
  std::condition_variable m_added;
  std::vector<std::thread> m_helpers;
};

}  // namespace zr::tables
