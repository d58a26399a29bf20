#pragma once
// The root user writes whatever the mode bits say; a plain user does not. Lowering this thread's
// effective right to override them lets a test meet a read-only file or folder as a clerk would.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace cs::test {

class AsPlainUser {
public:
    AsPlainUser()
    {
        if (::geteuid() != 0 || syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        m_lowered = syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~AsPlainUser()
    {
        if (m_lowered)
            syscall(SYS_capset, &m_header, m_saved);
    }
    AsPlainUser(const AsPlainUser&) = delete;
    AsPlainUser& operator=(const AsPlainUser&) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};

} // namespace cs::test
