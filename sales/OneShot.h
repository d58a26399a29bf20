#pragma once
// A permission that one button grants for one step of a dataset: the transport-cost and expense
// grids store or insert a row only right after their add or save button allowed it, so an
// insert or a post started any other way (the grid's insert key, moving to another row while
// editing) is refused silently by the dataset event that checks it.
#include "platform/db/Dataset.h"

#include <functional>

namespace cs::sales {

class OneShot {
public:
    // Runs step with the permission granted; a grant the step did not use never outlives it.
    bool grantFor(const std::function<bool()>& step)
    {
        m_granted = true;
        struct Clear {
            bool& flag;
            ~Clear() { flag = false; }
        } clear{m_granted};
        return step();
    }
    // For the dataset event: refuses silently (cs::db::Abort) unless granted, and uses the grant up.
    void consume()
    {
        const bool granted = m_granted;
        m_granted = false;
        if (!granted)
            throw cs::db::Abort{};
    }

private:
    bool m_granted = false;
};

} // namespace cs::sales
