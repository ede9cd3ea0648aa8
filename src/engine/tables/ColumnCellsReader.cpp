/*
 * Column texts are read into cells on a shared job queue. add() queues each text under the mutex
 * and, for a large one, starts a helper thread that loops on readNext() and sleeps on m_added
 * until a job, an error or closing arrives. readNext() hands out jobs in order by advancing m_next
 * under the lock and parses outside it, so each job is read by exactly one thread. The first
 * exception stops further jobs. finish() drains what is left on the caller, joins the helpers,
 * rethrows any error and moves texts and cells back by column index.
 */
#include "ColumnCellsReader.h"

#include <utility>

#include "ZRParallel.h"

namespace zr::tables {

ColumnCellsReader::~ColumnCellsReader() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_next = m_jobs.size();  // nothing more is started
  }
  stopHelpers();
}

void ColumnCellsReader::add(size_t index, ColumnType type, std::string text) {
  const bool large = text.size() >= kHelpedText;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_jobs.push_back(Job{index, type, std::move(text), ColumnCells()});
  }
  m_added.notify_one();
  // With parallelThreads() at 4, no helper is started once three exist, which leaves one thread
  // for the caller.
  if (!large || m_helpers.size() + 1 >= parallelThreads()) return;
  try {
    m_helpers.emplace_back([this] { help(); });
  } catch (const std::exception&) {
    // No thread to be had: finish() reads the column on the calling thread.
  }
}

bool ColumnCellsReader::readNext() {
  Job* job = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_next == m_jobs.size() || m_error) return false;
    job = &m_jobs[m_next++];
  }
  try {
    job->cells = ColumnCells(job->type, job->text);
  } catch (...) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_error) m_error = std::current_exception();
  }
  return true;
}

void ColumnCellsReader::help() {
  for (;;) {
    if (readNext()) continue;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_added.wait(lock, [this] { return m_closed || m_error || m_next < m_jobs.size(); });
    if (m_closed || m_error) return;
  }
}

void ColumnCellsReader::stopHelpers() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = true;
  }
  m_added.notify_all();
  for (std::thread& helper : m_helpers) helper.join();
  m_helpers.clear();
}

std::vector<ColumnCells> ColumnCellsReader::finish(Columns& columns) {
  while (readNext()) {
  }
  stopHelpers();
  if (m_error) std::rethrow_exception(std::exchange(m_error, nullptr));
  std::vector<ColumnCells> cells(columns.size());
  for (Job& job : m_jobs) {
    columns[job.index].text = std::move(job.text);
    cells[job.index] = std::move(job.cells);
  }
  m_jobs.clear();
  m_next = 0;
  return cells;
}

}  // namespace zr::tables
