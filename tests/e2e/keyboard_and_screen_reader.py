#!/usr/bin/python3
"""The toolbar as a screen reader sees it and as a keyboard user drives it.

Starts the real program on a private X server (with openbox), a private
session bus and the accessibility bus, then through the accessibility bus:
lists the toolbar's controls with their roles, names and actions; adds an
application from the applications window (right click, Up, Up, Enter, type,
Enter); and removes the first entry from its button's own menu (right click,
Up three times, Enter, Enter).

Usage: keyboard_and_screen_reader.py BIN_DIR. Exits 77 (skipped) without
Xvfb, openbox, dbus-daemon or pyatspi.
"""

import importlib
import importlib.util
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
WAIT = 30.0  # generous: the sanitizer build starts slowly

# Imported once the buses of the run are in the environment: it connects to
# them when it is imported.
pyatspi = None


def fail(message):
    print("FAIL: " + message)
    if os.environ.get("KD_E2E_SHOT"):
        subprocess.run(["import", "-window", "root", os.environ["KD_E2E_SHOT"]], check=False)
    sys.exit(1)


def wait_for(what, check, timeout=WAIT, describe=None):
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            fail("gave up waiting for " + what + (": " + describe() if describe else ""))
        time.sleep(0.05)


class Session:
    """The processes of one run, ended in reverse order."""

    def __init__(self):
        self.processes = []

    def start(self, args, env, **kwargs):
        process = subprocess.Popen(args, env=env, start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    def stop(self, process):
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGTERM)
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait(5)

    def close(self):
        for process in reversed(self.processes):
            self.stop(process)


def unix_sockets():
    try:
        with open("/proc/net/unix", encoding="ascii", errors="replace") as sockets:
            return sockets.read().splitlines()
    except OSError:
        return []


def display_free(number):
    """No server of this number is seen: neither its lock file nor its socket,
    nor its abstract socket, which is all that shows of a server whose /tmp is
    another one (a client would reach that server instead of ours)."""
    if os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists("/tmp/.X11-unix/X%d" % number):
        return False
    abstract = " @/tmp/.X11-unix/X%d" % number
    return not any(line.endswith(abstract) for line in unix_sockets())


def owns_abstract_socket(pid, number):
    """Whether the display's abstract socket is the server's own: one that
    another server held first would take our clients."""
    abstract = " @/tmp/.X11-unix/X%d" % number
    inodes = [line.split()[6] for line in unix_sockets() if line.endswith(abstract) and len(line.split()) >= 7]
    if not inodes:
        return True  # no abstract sockets here: clients use the file
    fds = "/proc/%d/fd" % pid
    try:
        links = [os.readlink(os.path.join(fds, fd)) for fd in os.listdir(fds)]
    except OSError:
        return False
    return "socket:[%s]" % inodes[-1] in links


def start_x_server(session, env):
    """A private X server on a display number that no other server uses, as
    the display name. -noreset: the server would otherwise start afresh when
    its last client leaves and cut off whoever connects meanwhile."""
    first = 200 + os.getpid() % 300
    for number in range(first, first + 50):
        if not display_free(number):
            continue
        read_end, write_end = os.pipe()
        server = session.start(["Xvfb", ":%d" % number, "-displayfd", str(write_end), "-noreset",
                                "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                               env, pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        os.close(write_end)
        # The number comes once the server accepts connections; the server
        # ends at once when another one took the number meanwhile.
        with os.fdopen(read_end) as display_number:
            answer = display_number.readline().strip()
        if answer == str(number) and owns_abstract_socket(server.pid, number):
            return ":%d" % number
        session.stop(server)
    fail("the X server did not come up")


def read_ini(path):
    sections = {}
    current = None
    with open(path, encoding="utf-8") as ini:
        for line in ini:
            line = line.rstrip("\n")
            if line.startswith("["):
                current = sections.setdefault(line.strip("[]"), {})
            elif "=" in line and current is not None:
                key, value = line.split("=", 1)
                current[key] = value
    return sections


def actions_of(accessible):
    try:
        action = accessible.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def descendants(accessible):
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find_application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def toolbar_controls(app):
    """(role, name, actions) of every push button and indicator, in tree order."""
    found = []
    for accessible in descendants(app):
        role = accessible.getRoleName()
        if role in ("push button", "indicator", "static"):
            found.append((role, accessible.name, actions_of(accessible)))
    return found


def centre(accessible):
    extents = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return extents.x + extents.width // 2, extents.y + extents.height // 2


def button_named(app, name):
    for accessible in descendants(app):
        if accessible.getRoleName() == "push button" and accessible.name == name:
            if accessible.getState().contains(pyatspi.STATE_SHOWING):
                return accessible
    return None


KEYSYMS = {"Up": 0xFF52, "Return": 0xFF0D}


def key(name, times=1):
    for _ in range(times):
        pyatspi.Registry.generateKeyboardEvent(KEYSYMS[name], None, pyatspi.KEY_SYM)
        time.sleep(0.15)


def type_text(text):
    pyatspi.Registry.generateKeyboardEvent(0, text, pyatspi.KEY_STRING)
    time.sleep(0.3)


def window_at(x, y):
    """Whether a window of the X server has its corner at (x, y): a pop-up
    menu opens where it was asked for, and menus are no part of the
    accessibility tree while they are closed."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True, check=False).stdout
    return any(line.rstrip().endswith("  +%d+%d" % (x, y)) for line in tree.splitlines())


def toolbar_active(app):
    """Whether the toolbar window has the keyboard: the keys that follow a
    right click go to it until its pop-up menu has taken the keyboard."""
    for i in range(app.childCount):
        window = app.getChildAtIndex(i)
        if window is not None and window.name == "Kelpdock v1.2" and window.getState().contains(
                pyatspi.STATE_ACTIVE):
            return True
    return False


def right_click(app, x, y):
    wait_for("the toolbar to have the keyboard", lambda: toolbar_active(app))
    pyatspi.Registry.generateMouseEvent(x, y, "b3c")
    wait_for("the pop-up menu", lambda: window_at(x, y))
    time.sleep(0.2)


def main():
    if len(sys.argv) != 2:
        fail("usage: keyboard_and_screen_reader.py BIN_DIR")
    bin_dir = sys.argv[1]
    for tool in ("Xvfb", "openbox", "dbus-daemon", "xwininfo", "xprop"):
        if shutil.which(tool) is None:
            print(tool + " is not installed")
            sys.exit(SKIP)
    if importlib.util.find_spec("pyatspi") is None:
        print("pyatspi is not installed")
        sys.exit(SKIP)
    # A run ended from outside (a test timeout) still ends what it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))

    root = tempfile.mkdtemp(prefix="kd-e2e-keys-")
    session = Session()
    try:
        run(root, bin_dir, session)
    finally:
        session.close()
        shutil.rmtree(root, ignore_errors=True)
    print("PASS")


def run(root, bin_dir, session):
    home = os.path.join(root, "home")
    runtime = os.path.join(root, "run")
    data = os.path.join(root, "data")
    program_dir = os.path.join(root, "program")
    for folder in (home, runtime, os.path.join(data, "applications"), program_dir):
        os.makedirs(folder, mode=0o700)

    # The program beside its icon library and help, as installed.
    for name in os.listdir(bin_dir):
        if name != "kelpdock.ini" and os.path.isfile(os.path.join(bin_dir, name)):
            shutil.copy2(os.path.join(bin_dir, name), program_dir)
    seeded = os.path.join(program_dir, "SEEDED.EXE")
    shutil.copy2(os.path.join(bin_dir, "KDICOLIB.DLL"), seeded)
    ini_path = os.path.join(program_dir, "kelpdock.ini")
    with open(ini_path, "w", encoding="utf-8") as ini:
        ini.write("[Settings]\nWindowPlacement=0\n[AppsInfo]\nTotalNumber=1\n"
                  "[App1]\nAppCaption=Seeded\nAppFileName=" + seeded + "\nAppFileIconIndex=0\n")
    entry = os.path.join(data, "applications", "kdfix-alpha.desktop")
    with open(entry, "w", encoding="utf-8") as desktop_entry:
        desktop_entry.write("[Desktop Entry]\nType=Application\nName=Kdfix Alpha\n"
                            "Comment=A program of the test\nExec=/bin/true\n")

    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
    env.update({"HOME": home, "XDG_RUNTIME_DIR": runtime, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                "XDG_DATA_HOME": os.path.join(home, ".local", "share"), "XDG_DATA_DIRS": data,
                "XDG_CURRENT_DESKTOP": "X-Kdtest", "QT_QPA_PLATFORM": "xcb",
                "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "LC_ALL": "C.UTF-8"})

    env["DISPLAY"] = start_x_server(session, env)

    # The bus starts the accessibility services, which read the system's own
    # data folders (their settings schemas), not the test's.
    bus_env = dict(env, XDG_DATA_DIRS=os.environ.get("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
    bus = session.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"], bus_env,
                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
    session.start(["openbox"], bus_env, stderr=subprocess.DEVNULL)
    # A window mapped before the window manager runs is taken over unfocused,
    # and the keys of the run would reach nothing.
    wait_for("the window manager", lambda: "window id #" in subprocess.run(
        ["xprop", "-display", env["DISPLAY"], "-root", "_NET_SUPPORTING_WM_CHECK"],
        capture_output=True, text=True, check=False).stdout)
    # This process talks to the same buses as the program.
    os.environ.update({k: env[k] for k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "HOME")})
    global pyatspi
    pyatspi = importlib.import_module("pyatspi")
    session.start([os.path.join(program_dir, "kelpdock")], env)

    app = wait_for("the program on the accessibility bus", lambda: find_application("kelpdock"))
    seeded_button = wait_for("the entry button", lambda: button_named(app, "Seeded"))

    # Every control with its role, name and action.
    controls = wait_for("the command buttons", lambda: toolbar_controls(app) if button_named(
        app, "Add a New Application") else None)
    for control in controls:
        print("control:", *control)
    expected = [("push button", "Seeded"), ("push button", "Move to the left"),
                ("push button", "Move to the right"), ("push button", "Add a New Application"),
                ("push button", "Remove Application"), ("push button", "Kelpdock On-Line Help")]
    for role, name in expected:
        match = [c for c in controls if c[0] == role and c[1] == name]
        if not match or "Press" not in match[0][2]:
            fail("no %s %r that presses" % (role, name))
    if any(c[0] == "push button" and not c[1] for c in controls):
        fail("a push button without a name")

    # Right click on the strip beside the button, Up, Up, Enter: the
    # applications window; "kdfix alpha" and Enter add it.
    x, y = centre(seeded_button)
    right_click(app, x + 96, y)
    key("Up", 2)
    key("Return")
    wait_for("the applications window",
             lambda: any(w.name == "Kelpdock v1.2 - Add from Applications" for w in descendants(app)))
    type_text("kdfix alpha")
    key("Return")
    wait_for("the added entry", lambda: read_ini(ini_path).get("App2", {}).get("AppFileName") == entry)
    if read_ini(ini_path)["App2"].get("AppCaption") != "Kdfix Alpha":
        fail("the added entry's caption is %r" % read_ini(ini_path)["App2"].get("AppCaption"))
    wait_for("its button", lambda: button_named(app, "Kdfix Alpha"),
             describe=lambda: repr([(a.getRoleName(), a.name) for a in descendants(app)]))

    # Right click on the first button, Up three times, Enter, Enter: the
    # first entry is asked about and removed.
    seeded_button = wait_for("the first button", lambda: button_named(app, "Seeded"))
    x, y = centre(seeded_button)
    right_click(app, x, y)
    key("Up", 3)
    key("Return")
    wait_for("the confirmation", lambda: any(
        a.getRoleName() == "push button" and a.name == "Yes" for a in descendants(app)))
    key("Return")
    wait_for("the removal", lambda: read_ini(ini_path).get("AppsInfo", {}).get("TotalNumber") == "1")
    if read_ini(ini_path)["App1"].get("AppFileName") != entry:
        fail("the entry left is not the added one")
    wait_for("the button gone", lambda: button_named(app, "Seeded") is None)


if __name__ == "__main__":
    main()
