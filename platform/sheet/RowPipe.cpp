/*
 * Passes rows from a reading thread to a writing thread through a bounded queue. addRow fills a
 * local batch, and send moves each full batch onto the queue under the mutex. run, on the pipe's
 * own thread, writes the rows in order. One condition variable wakes both sides on room, new
 * batches, closing or a writer error. A writer error is thrown again by the reader's next send or
 * by finish.
 */
#include "platform/sheet/RowPipe.h"

namespace cs::sheet {

namespace {
constexpr int kBatchRows = 1000;
// At most four batches wait, one is being filled and one is being written. With 20 columns that is
// at most 6 × 1000 × 20 = 120,000 values held at once.
constexpr size_t kWaitingBatches = 4;
} // namespace

RowPipe::RowPipe(int columns, WriteRow write)
    : m_columns(qMax(1, columns)), m_write(std::move(write)), m_thread([this] { run(); })
{
}

RowPipe::~RowPipe()
{
    {
        std::lock_guard lock(m_mutex);
        // With m_stop set, run returns without writing what is still queued.
        m_stop = true;
        m_closed = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

QVariant* RowPipe::addRow()
{
    if (m_filling.size() >= size_t(kBatchRows) * size_t(m_columns))
        send();
    m_filling.resize(m_filling.size() + size_t(m_columns));
    // The pointer stays valid only until the next addRow, which may grow or send the batch.
    return m_filling.data() + m_filling.size() - m_columns;
}

void RowPipe::send()
{
    const int rows = int(m_filling.size() / size_t(m_columns));
    std::unique_lock lock(m_mutex);
    // The reader blocks while four batches wait, unless the writer has failed.
    m_changed.wait(lock, [this] { return m_queue.size() < kWaitingBatches || m_error; });
    if (m_error) {
        lock.unlock();
        rethrow();
    }
    // Each batch carries the number of its first row, and the next batch starts after its rows.
    m_queue.emplace_back(m_nextRow, std::move(m_filling));
    m_nextRow += rows;
    m_filling = Batch();
    m_filling.reserve(size_t(kBatchRows) * size_t(m_columns));
    lock.unlock();
    m_changed.notify_all();
}

void RowPipe::finish()
{
    if (!m_filling.empty())
        send();
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    rethrow();
}

void RowPipe::rethrow()
{
    std::exception_ptr error;
    {
        std::lock_guard lock(m_mutex);
        error = m_error;
    }
    if (error)
        std::rethrow_exception(error);
}

void RowPipe::run()
{
    for (;;) {
        std::pair<int, Batch> batch;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_queue.empty() || m_closed; });
            // After finish, a closed and empty queue ends the loop; after destruction, m_stop ends
            // it even with batches left.
            if (m_stop || m_queue.empty())
                return;
            batch = std::move(m_queue.front());
            m_queue.pop_front();
        }
        m_changed.notify_all();
        try {
            const int rows = int(batch.second.size() / size_t(m_columns));
            for (int r = 0; r < rows; ++r)
                m_write(batch.first + r, batch.second.data() + size_t(r) * size_t(m_columns));
        } catch (...) {
            {
                std::lock_guard lock(m_mutex);
                m_error = std::current_exception();
                // Dropping the queue and setting m_error wakes any send that is waiting for room.
                m_queue.clear();
            }
            m_changed.notify_all();
            return;
        }
    }
}

} // namespace cs::sheet
