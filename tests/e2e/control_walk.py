"""A walk over every control of Kadrill Lab: the real program, built with AddressSanitizer and
UndefinedBehaviorSanitizer, on a virtual display. It opens each screen, panel, sheet and dialog of
the library window, the Settings window, the font's home and the glyph editor; on each it takes
every control that AT-SPI lists as showing and focusable (and every button that only the pointer
reaches), activates it by keys (Space; Return in a field; each entry, and the list opened and
closed by Escape, on a drop-down) and by a pointer click at its centre on screen, and comes back to
where it was (Escape out of whatever opened). After every activation the program must be alive with
no sanitizer report in its log; every control reached must have a name; and what a control shows
after its keys must be what they did: a drop-down the entry chosen (and, once the screen is drawn
again, still that entry), a stepper its value moved by its step, a check box its state flipped. A
few controls are reached but never pressed (NEVER_PRESS): Escape is pressed there instead.

Before it reads a screen's controls, the walk scrolls the screen's scroll areas through and waits
until the screen holds still, so that it walks the same controls on a fast machine and a slow one.
At the end of each screen it ends the program from there, by Ctrl+Q or by closing the window in
turn: it must end with status 0 and no sanitizer report. The next screen starts it again.

Runs inside xvfb-run and dbus-run-session:

  control_walk.py KADRILL_LAB KADRILL SHOTS_FOLDER

Prints "walk: <screen>: N controls" and the controls reached for each screen, and the total; the
exit code says whether the walk passed.
"""

import ctypes
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import uuid

import pyatspi
from gi.repository import Atspi, Gio, GLib

HERE = os.path.dirname(os.path.abspath(__file__))
APP, TOOL, SHOTS = (os.path.abspath(p) for p in sys.argv[1:4])
# The end-to-end test's helpers (App, shot, wait_for, …) read their arguments at import.
sys.argv = [sys.argv[0], APP, TOOL, "0", SHOTS, os.path.join(HERE, "..", "..")]
sys.path.insert(0, HERE)
import kadrill_lab_e2e as e2e  # noqa: E402
from a11y_snapshot import matches  # noqa: E402

# A sanitizer's report ends the program at its first finding, and leaves these words in its log.
# Leaks are not looked for: Qt, fontconfig and the accessibility bridge keep memory to the end of
# a GUI process on purpose, and a leak report at exit says nothing about a control.
SANITIZER_OPTIONS = {
    "ASAN_OPTIONS": "halt_on_error=1:abort_on_error=1:detect_leaks=0:print_stacktrace=1",
    "UBSAN_OPTIONS": "halt_on_error=1:print_stacktrace=1",
}
SANITIZER_WORDS = ("ERROR: AddressSanitizer", "runtime error:", "ERROR: UndefinedBehaviorSanitizer")

# Controls the walk reaches but never presses, by role and name: pressing them would end the
# program, delete the font, write a file outside the walk's folder, or start another program.
# The walk gives them the keyboard and presses Escape instead (the question's Cancel).
NEVER_PRESS = {
    ("push button", "Quit"): "ends the program",
    ("menu item", "Quit"): "ends the program",
    ("push button", "Delete"): "deletes the font (the delete question's Delete)",
    ("push button", "Save"): "exports to a path (the save dialog's Save)",
    ("push button", "Show in File Manager"): "starts a file manager",
    ("push button", "Open Download Page"): "opens a browser",
    ("push button", "Check for Updates \u2026"): "asks the network",
}
NEVER_PRESS_ROLES = {"link": "opens a browser"}

# The keys that activate a control, by its role: Space for what is pressed or chosen; a field
# takes a space and gives it back (its edit handlers run twice, and the text stays); a stepper and
# a slider take a step each way (Return would confirm the sheet a field lies in). A drop-down is
# handled on its own (activate_by_keys).
KEYS_BY_ROLE = {
    "text": ("space", "BackSpace"),
    "password text": ("space", "BackSpace"),
    "spin button": ("Up", "Down"),
    "slider": ("Right", "Left"),
    "scroll bar": ("Down", "Up"),
}
# Buttons only the pointer reaches (the steppers' arrows, toolbar buttons without focus) are
# clicked too.
POINTER_ROLES = {"push button", "toggle button", "check box", "radio button", "page tab", "combo box"}
# What holds other elements and may hold a sheet.
HOLDERS = {"frame", "filler", "layered pane", "split pane", "panel", "scroll pane", "viewport", "dialog", "alert", "tool bar"}
# The window and sheet themselves are where the walk stands, not controls on it.
NOT_CONTROLS = {"frame", "window", "dialog", "alert", "application", "menu bar"}
# Items of a list or a grid share their list's handlers: of a long list (the glyphs of a font, each
# of which opens the editor) the first is taken, of a short one (the export formats) each.
WHOLE_LIST = 8
ITEM_PARENTS = {"list", "list box", "table", "tree", "tree table"}

# xdotool's search by process also lists the root window.
ROOT_WINDOW = subprocess.run(["xdotool", "search", "--maxdepth", "0", ""], capture_output=True, text=True).stdout.strip()
CORNER = (e2e.SCREEN_W - 1, e2e.SCREEN_H - 1)  # outside every window: no control is hovered there


VERBOSE = bool(os.environ.get("WALK_VERBOSE"))


_said = time.monotonic()


def say(text):
    global _said
    if VERBOSE:
        now = time.monotonic()
        print(f"walk:   (+{now - _said:.2f} s) {text}", flush=True)
        _said = now


class WalkFailed(Exception):
    pass


def fail(message):
    raise WalkFailed(message)


# ---- the accessibility tree, read in this process (no cache: every read asks the program)

class Element:
    def __init__(self, node, role, name, states, rect, clip, parent_role, parent_path, dialog, place):
        self.node, self.role, self.name, self.states = node, role, name, states
        self.rect, self.clip = rect, clip
        self.parent_role, self.parent_path = parent_role, parent_path
        self.dialog = dialog  # the sheet (dialog or alert) it lies in, as (role, name), or None
        self.path = node.path
        # Where it lies in its window, as the roles, names and places among their siblings of it and
        # of everything above it: the same control in a program started again has the same place
        # (its path is that process's own).
        self.place = place

    def has(self, state):
        return state in self.states

    def label(self):
        return f"{self.role} \"{self.name}\""


def intersect(a, b):
    x0, y0 = max(a[0], b[0]), max(a[1], b[1])
    x1, y1 = min(a[0] + a[2], b[0] + b[2]), min(a[1] + a[3], b[1] + b[3])
    return (x0, y0, max(0, x1 - x0), max(0, y1 - y0))


# Each element is read by calls of its own on the accessibility bus, straight to the program (no
# library in between that caches, or asks for an element's interfaces before each call on one of
# them): the program's bridge and the bus daemon work for every call, and the walk makes thousands.
# A parent's children come in one call (GetChildren), not one call for their count and one each.
BUS_TIMEOUT_MS = 800  # what libatspi waits for an answer; an element that does not answer is gone
NULL_PATH = "/org/a11y/atspi/null"
ACCESSIBLE = "org.a11y.atspi.Accessible"


class Bus:
    """The accessibility bus of this session, as one connection."""

    def __init__(self):
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, None,
                                     Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
        self.connection = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        self.nodes = {}

    def call(self, name, path, interface, method, arguments=None):
        return self.connection.call_sync(name, path, interface, method, arguments, None, Gio.DBusCallFlags.NONE, BUS_TIMEOUT_MS,
                                         None).unpack()

    def node(self, name, path):
        """The one Node of an element (the walk compares elements by identity), or None for none."""
        if path == NULL_PATH or not name:
            return None
        key = (name, path)
        if key not in self.nodes:
            self.nodes[key] = Node(self, name, path)
        return self.nodes[key]


class States:
    def __init__(self, words):
        self.bits = words[0] | (words[1] << 32)

    def contains(self, state):
        return bool(self.bits >> int(state) & 1)


class Extents:
    def __init__(self, x, y, width, height):
        self.x, self.y, self.width, self.height = x, y, width, height


class Node:
    """An element of the program's tree, read afresh at every call (the names are pyatspi's)."""

    def __init__(self, bus, name, path):
        self.bus, self.bus_name, self.path = bus, name, path

    def _call(self, interface, method, arguments=None):
        return self.bus.call(self.bus_name, self.path, interface, method, arguments)

    def _property(self, interface, name):
        return self._call("org.freedesktop.DBus.Properties", "Get", GLib.Variant("(ss)", (interface, name)))[0]

    def getState(self):
        return States(self._call(ACCESSIBLE, "GetState")[0])

    def getRoleName(self):
        # As libatspi names it: a known role by its own name, without asking the program.
        role = self._call(ACCESSIBLE, "GetRole")[0]
        if 0 <= role < int(Atspi.Role.LAST_DEFINED) and role != int(Atspi.Role.EXTENDED):
            return Atspi.role_get_name(Atspi.Role(role))
        return self._call(ACCESSIBLE, "GetRoleName")[0]

    @property
    def name(self):
        return self._property(ACCESSIBLE, "Name")

    @property
    def description(self):
        return self._property(ACCESSIBLE, "Description")

    @property
    def childCount(self):
        return self._property(ACCESSIBLE, "ChildCount")

    @property
    def parent(self):
        return self.bus.node(*self._property(ACCESSIBLE, "Parent"))

    def getIndexInParent(self):
        return self._call(ACCESSIBLE, "GetIndexInParent")[0]

    def getChildAtIndex(self, index):
        return self.bus.node(*self._call(ACCESSIBLE, "GetChildAtIndex", GLib.Variant("(i)", (index,)))[0])

    def children(self):
        """Every child, in one call (None for a child the program gives as none)."""
        return [self.bus.node(*child) for child in self._call(ACCESSIBLE, "GetChildren")[0]]

    def queryComponent(self):
        return self

    def getExtents(self, coordinates):
        return Extents(*self._call("org.a11y.atspi.Component", "GetExtents", GLib.Variant("(u)", (int(coordinates),)))[0])

    def grabFocus(self):
        return self._call("org.a11y.atspi.Component", "GrabFocus")[0]

    def queryValue(self):
        return Value(self)


class Value:
    """An element's value (a stepper's, a scroll bar's), each part read afresh."""

    def __init__(self, node):
        self.__dict__["node"] = node

    def __getattr__(self, attribute):
        return self.node._property("org.a11y.atspi.Value", attribute[0].upper() + attribute[1:])

    def __setattr__(self, attribute, value):
        self.node._call("org.freedesktop.DBus.Properties", "Set",
                        GLib.Variant("(ssv)", ("org.a11y.atspi.Value", attribute[0].upper() + attribute[1:], GLib.Variant("d", value))))


class Tree:
    def __init__(self, pid):
        self.pid = pid
        self.bus = Bus()
        self.app = None

    def application(self):
        if self.app is None:
            registry = self.bus.node("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
            for candidate in registry.children():
                try:
                    if candidate is not None and self.bus.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                               "GetConnectionUnixProcessID",
                                                               GLib.Variant("(s)", (candidate.bus_name,)))[0] == self.pid:
                        self.app = candidate
                        break
                except Exception:
                    continue
        if self.app is None:
            fail("the program is not on the accessibility bus")
        return self.app

    def frames(self):
        """The program's windows that show, as (node, name)."""
        app = self.application()
        shown = []
        for node in app.children():
            try:
                if node is not None and node.getState().contains(pyatspi.STATE_SHOWING):
                    shown.append(node)
            except Exception:
                continue
        return shown

    def frame(self, name):
        for node in self.frames():
            if node.name == name:
                return node
        return None

    def roundtrip(self):
        """One call answered by the program's main thread: what it was sent before is handled."""
        self.application().childCount

    @staticmethod
    def place_of(node):
        """The place of an element in its window (see Element.place)."""
        place = []
        try:
            while node is not None:
                role = node.getRoleName()
                if role == "application":
                    break
                place.append((role, node.name, node.getIndexInParent()))
                node = node.parent
        except Exception:
            pass
        return tuple(reversed(place))

    def elements(self, root):
        """Every element under root that shows, with its rectangle clipped by its ancestors'."""
        return list(self.each_element(root))

    def each_element(self, root):
        """The elements of elements(root), in the same order, each read as it is asked for: a search
        that stops at the first it wants reads no further."""

        def walk(node, clip, parent_role, parent_path, dialog, where):
            try:
                states = node.getState()
                if not states.contains(pyatspi.STATE_SHOWING):
                    return
                extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                role, name = node.getRoleName(), node.name
                children = node.children()
            except Exception:  # gone while being read
                return
            above, index = where
            place = above + ((role, name, index),)
            rect = (extents.x, extents.y, extents.width, extents.height)
            inside = intersect(rect, clip) if clip else rect
            if role in ("dialog", "alert"):
                dialog = (role, name)
            element = Element(node, role, name, {s for s in (pyatspi.STATE_FOCUSABLE, pyatspi.STATE_FOCUSED, pyatspi.STATE_SENSITIVE,
                                                             pyatspi.STATE_ACTIVE, pyatspi.STATE_CHECKED) if states.contains(s)},
                              rect, inside, parent_role, parent_path, dialog, place)
            yield element
            # A zero-sized holder (a collapsed row) still holds what it lays out elsewhere.
            child_clip = inside if rect[2] > 0 and rect[3] > 0 else clip
            for index, child in enumerate(children):
                if child is not None:
                    yield from walk(child, child_clip, role, element.path, dialog, (place, index))

        root_place = self.place_of(root)
        yield from walk(root, None, None, None, None, (root_place[:-1], root_place[-1][2] if root_place else -1))

    def through_holders(self, root, role, name=None):
        """The elements shown under root with that role (and name, if given), nearest first, read down
        through the holders of other elements only (the landmarks of the screens are among them). An
        element's role is read first: whether any other element shows is not asked."""
        queue = [root]
        while queue:
            node = queue.pop(0)
            try:
                node_role = node.getRoleName()
                if node_role != role and node is not root and node_role not in HOLDERS:
                    continue
                if not node.getState().contains(pyatspi.STATE_SHOWING):
                    continue
                if node_role == role and name in (None, node.name):
                    yield node
                    continue
                if node is not root and node_role not in HOLDERS:
                    continue
                queue += [c for c in node.children() if c is not None]
            except Exception:
                continue

    def find(self, root, role, name):
        """The first element shown under root with that role and name (see through_holders), or None."""
        return next(self.through_holders(root, role, name), None)

    def dialogs(self, frame):
        """The sheets shown in a window, as (role, name), in the order of the tree."""
        return [(role, name) for role, name, _ in self.sheets(frame)]

    def sheets(self, frame):
        """The sheets shown in a window, as (role, name, element), in the order of the tree. A sheet
        may cover any part of the window (the font's page has sheets of its own), so the search
        goes down through every holder of other elements, but not into controls and lists (whether
        one of those shows is not asked)."""
        found = []

        def walk(node):
            try:
                role = node.getRoleName()
                if role not in HOLDERS and role not in ("dialog", "alert"):
                    return
                if not node.getState().contains(pyatspi.STATE_SHOWING):
                    return
                if role in ("dialog", "alert"):
                    found.append((role, node.name, node))
                children = node.children()
            except Exception:
                return
            for child in children:
                if child is not None:
                    walk(child)

        walk(frame)
        return found


def still_showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def focused(node):
    """Whether the element has the keyboard; a list has it when its current item has."""
    try:
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            return True
        if node.getRoleName() not in ITEM_PARENTS:
            return False
        return any(child.getState().contains(pyatspi.STATE_FOCUSED) for child in node.children()[:200])
    except Exception:
        return False


def close_window(xid):
    """Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW): no
    window manager runs on the walk's display."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):  # XClientMessageEvent, padded to the size of an XEvent
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                    ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 24)]

    display = x11.XOpenDisplay(None)
    if not display:
        fail("cannot open the display to close a window")
    event = ClientMessage(type=33, window=int(xid), message_type=x11.XInternAtom(display, b"WM_PROTOCOLS", 0), format=32)
    event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, int(xid), 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def rect_of(node):
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (extents.x, extents.y, extents.width, extents.height)


# ---- the program

class Program(e2e.App):
    """The program the walk drives. An element it looks for by name is read in this process, over
    the walk's own calls on the bus: the end-to-end test starts a reader process for each look,
    and the walk looks hundreds of times."""

    @property
    def tree(self):
        if "tree" not in self.__dict__:
            self.__dict__["tree"] = Tree(self.process.pid)
        return self.__dict__["tree"]

    def snapshot(self, *query):
        if not query:
            return super().snapshot()
        name, role = query[0], (query[1] if len(query) > 1 else None)
        try:
            frames = self.tree.application().children()
        except Exception:  # not on the bus yet
            return None

        def look(node):
            """As a11y_snapshot.py finds it: the first element shown, its own rectangle not empty."""
            try:
                states = node.getState()
                if not states.contains(pyatspi.STATE_SHOWING):
                    return None
                extents = node.getExtents(pyatspi.DESKTOP_COORDS)
                element = {"role": node.getRoleName(), "name": node.name, "x": extents.x, "y": extents.y, "w": extents.width,
                           "h": extents.height, "active": states.contains(pyatspi.STATE_ACTIVE),
                           "focused": states.contains(pyatspi.STATE_FOCUSED), "checked": states.contains(pyatspi.STATE_CHECKED),
                           "selected": states.contains(pyatspi.STATE_SELECTED)}
                if element["w"] > 0 and matches(element, name, role):
                    element["description"] = node.description
                    return element
                children = node.children()
            except Exception:  # gone while being read
                return None
            for child in children:
                found = look(child) if child is not None else None
                if found:
                    return found
            return None

        for frame in frames:
            found = look(frame) if frame is not None else None
            if found:
                return found
        return None


class Walker:
    def __init__(self, root):
        self.root = root
        self.app = self.tree = None
        self.log_path = os.path.join(root, "walker", "app.log")
        self.walked_elsewhere = set()  # places of the elements taken on an earlier screen
        self.choices = []  # (drop-down, label, what it showed before the walk's last choice, that choice)
        self.read = None  # the screen's elements as bring_into_view last read them, while nothing has happened since
        self.no_keyboard = []  # focusable controls that never took the keyboard
        self.reopened = False
        self.unnamed = []
        self.counts = []
        self.pressed = 0
        self.screen = None

    # -- the program's life

    def start(self):
        """Starts the program on the walk's library (again after each screen, whose walk ends it)."""
        self.app = Program(self.root, "walker", extra_env=SANITIZER_OPTIONS)
        self.tree = self.app.tree

    def quit(self, screen, how):
        """Ends the program from where the screen's walk left it, its sheet or window still open: by
        Ctrl+Q, or by closing the main window as a window manager's close button does. It must end
        by itself with status 0 and no sanitizer report."""
        process = self.app.process
        self.focus_window(self.app.window)
        if how == "Ctrl+Q":
            self.key("ctrl+q")
        else:
            close_window(self.app.window)
        try:
            process.wait(timeout=e2e.TIMEOUT)
        except subprocess.TimeoutExpired:
            e2e.shot(f"quit-{screen.slug}")
            fail(f"{how} did not end the program")
        self.app.log.flush()
        with open(self.log_path, errors="replace") as log:
            text = log.read()
        if process.returncode != 0 or any(word in text for word in SANITIZER_WORDS):
            self.report(f"{how}", text)
        self.app.stop()
        self.app = None
        print(f"walk: {screen.name}: {how} ended the program", flush=True)

    def check(self, what):
        """Fails if the program has ended or its log holds a sanitizer report."""
        self.app.log.flush()
        with open(self.log_path, errors="replace") as log:
            text = log.read()
        if self.app.process.poll() is None and not any(word in text for word in SANITIZER_WORDS):
            return
        # A report is written while the program ends: let it finish before reading it.
        try:
            self.app.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            pass
        with open(self.log_path, errors="replace") as log:
            text = log.read()
        self.report(what, text)

    def report(self, what, text):
        lines = text.splitlines()
        start = next((i for i, line in enumerate(lines) if any(word in line for word in SANITIZER_WORDS)), max(0, len(lines) - 60))
        tail = "\n".join(lines[max(0, start - 5):start + 60])
        code = self.app.process.returncode
        fail(f"{what}: the program {'ended (' + str(code) + ')' if code is not None else 'reported an error'}\n--- its log:\n{tail}")

    def settle(self, what):
        """A short settle after a key or click, then calls the program answers on its main thread."""
        self.read = None
        time.sleep(0.08)
        try:
            self.tree.roundtrip()
            self.tree.roundtrip()
        except Exception:
            pass
        self.check(what)

    # -- windows and focus

    def windows(self):
        """The program's X windows that show (a menu and a drop-down's list are windows too)."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.app.process.pid), ""], capture_output=True,
                               text=True).stdout.split()
        return [w for w in found if w != ROOT_WINDOW]

    def focus_window(self, xid):
        """Gives the X focus to the window, as a click on it would: no window manager runs here."""
        if subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True).stdout.strip() != xid:
            # A window may close in between: then there is nothing to focus.
            subprocess.run(["xdotool", "windowraise", xid], capture_output=True)
            subprocess.run(["xdotool", "windowfocus", "--sync", xid], capture_output=True)

    def key(self, *keys):
        e2e.xdo("key", "--clearmodifiers", *keys)

    # -- where the walk stands

    def state(self, screen, element=None):
        """The program's windows, the sheets in the screen's window and whether the screen's
        landmark shows; and the element of the top sheet. A control that still has the keyboard
        opened no sheet (a sheet takes the keyboard as it opens): then the sheets are not looked
        for again."""
        windows = tuple(sorted(self.windows()))
        landmark = screen.landmark_node is not None and still_showing(screen.landmark_node)
        if element is not None and landmark and focused(element.node):
            return (windows, screen.dialogs, landmark), None
        frame = self.tree.frame(screen.frame)
        sheets = self.tree.sheets(frame) if frame is not None else []
        dialogs = tuple((role, name) for role, name, _ in sheets) if frame is not None else None
        return (windows, dialogs, landmark), (sheets[-1][2] if sheets else None)

    def come_back(self, screen, what, element=None):
        """Escapes out of whatever the last activation opened until the screen is as it was; opens
        the screen again when it was left."""
        for attempt in range(8):
            now, top_sheet = self.state(screen, element if attempt == 0 else None)
            windows, dialogs, landmark = now
            extra = [w for w in windows if w not in screen.windows]
            if not extra and dialogs == screen.dialogs and landmark and all(w in windows for w in screen.windows):
                return
            if extra:
                # A menu, a drop-down's list, a dialog of its own: the newest takes the Escape.
                target = extra[-1]
            elif dialogs is not None and len(dialogs) > len(screen.dialogs) and dialogs[:len(screen.dialogs)] == screen.dialogs:
                target = screen.xid  # a sheet over the screen's own
            else:
                break
            self.focus_window(target)
            self.key("Escape")
            # Waits for what the Escape should close: the newest window, or the top sheet.
            if extra:
                gone = lambda: extra[-1] not in self.windows()  # noqa: E731
            else:
                gone = lambda: top_sheet is None or not still_showing(top_sheet)  # noqa: E731
            try:
                e2e.wait_for(f"Escape to close what {what} opened", gone, timeout=5)
            except e2e.StepFailed:
                pass
            self.settle(f"{what}, then Escape")
        self.reopen(screen, what)

    def reopen(self, screen, what):
        print(f"walk: {screen.name}: {what} left the screen; opening it again", flush=True)
        self.reopened = True
        self.close_extras()
        self.open(screen)

    def go_home(self):
        """Back to the library window with nothing over it: Escape out of windows and sheets, then
        the way back of the glyph editor and of the font's home."""
        for _ in range(12):
            windows = self.windows()
            extra = [w for w in windows if w != self.app.window]
            frame = self.tree.frame("Kadrill Lab")
            dialogs = self.tree.dialogs(frame) if frame is not None else []
            say(f"going home: extra windows {extra}, sheets {dialogs}")
            if extra:
                self.focus_window(extra[-1])
                self.key("Escape")
            elif dialogs:
                self.focus_window(self.app.window)
                self.key("Escape")
            else:
                if self.tree.find(frame, "label", "Your fonts, at a glance"):
                    return
                if not self.leave_editor_or_font(frame):
                    break
            self.settle("going back to the library")
        fail("could not go back to the library window")

    def leave_editor_or_font(self, frame):
        """The way back of the glyph editor or of the font's home, by the pointer (the toolbar's
        buttons take no focus); False if neither shows."""
        for holder, back in (("Glyph editor", "Back"), ("Font page", "Back to font library")):
            if self.tree.find(frame, "filler", holder):
                found = self.tree.find(frame, "push button", back)
                if found:
                    self.focus_window(self.app.window)
                    x, y, w, h = rect_of(found)
                    e2e.xdo("mousemove", "--sync", x + w // 2, y + h // 2, "click", 1, "mousemove", *CORNER)
                    return True
        return False

    def close_extras(self):
        """Escapes out of every window and sheet over the main window."""
        for _ in range(12):
            extra = [w for w in self.windows() if w != self.app.window]
            frame = self.tree.frame("Kadrill Lab")
            if extra:
                self.focus_window(extra[-1])
            elif frame is not None and self.tree.dialogs(frame):
                self.focus_window(self.app.window)
            else:
                return
            self.key("Escape")
            self.settle("closing what is open")
        fail("could not close the windows and sheets over the main window")

    def open(self, screen):
        self.focus_window(self.app.window)
        before = set(self.windows())
        sheets_before = self.tree.dialogs(self.tree.frame("Kadrill Lab")) if screen.given[0][1] is None else None
        screen.opener(self)
        frame = e2e.wait_for(f"the window {screen.frame}", lambda: self.tree.frame(screen.frame))
        if sheets_before is not None:
            # Named by what came: the sheet on top that was not there before.
            came = e2e.wait_for(f"the sheet of {screen.name}",
                                lambda: [d for d in self.tree.dialogs(frame) if d not in sheets_before])
            screen.landmark = screen.scope = came[-1]
        element = e2e.wait_for(f"{screen.landmark[0]} \"{screen.landmark[1]}\" of {screen.name}", lambda: self.find(frame, screen.landmark))
        screen.landmark_node = element.node
        self.settle(f"opening {screen.name}")
        screen.windows = tuple(sorted(self.windows()))
        # A window of its own (Settings) is the one that came; the others live in the main window.
        came = [w for w in screen.windows if w not in before]
        screen.xid = came[-1] if screen.frame != "Kadrill Lab" and came else self.app.window
        self.focus_window(screen.xid)
        screen.dialogs = tuple(self.tree.dialogs(frame))
        self.bring_into_view(screen)

    def find(self, frame, what):
        return next((e for e in self.tree.each_element(frame) if (e.role, e.name) == what and e.clip[2] > 0), None)

    # -- the controls of a screen

    def scope_root(self, screen):
        """The element whose controls are the screen's own: its sheet, its panel or its window."""
        frame = self.tree.frame(screen.frame)
        if frame is None:
            fail(f"the window {screen.frame} of {screen.name} is gone")
        if not screen.scope:
            return frame
        root = self.tree.find(frame, *screen.scope)
        if root is None:
            fail(f"{screen.scope[0]} \"{screen.scope[1]}\" of {screen.name} is gone")
        if screen.whole_panel:
            corner = rect_of(root)[:2]
            while root.parent is not None and rect_of(root.parent)[:2] == corner:
                root = root.parent
        return root

    @staticmethod
    def until(read, good, timeout=3):
        """Reads until the value is good or the time is up (the program may still be drawing it),
        and returns the last value read."""
        deadline = time.monotonic() + timeout
        while True:
            value = read()
            if good(value) or time.monotonic() > deadline:
                return value
            time.sleep(0.05)

    def hold_still(self, screen):
        """Waits until two readings of the screen a moment apart agree on its elements and where they
        lie (a section is laid out after it is made), and returns the last."""
        last = None
        deadline = time.monotonic() + 10
        while True:
            elements = self.tree.elements(self.scope_root(screen))
            now = [(e.role, e.name, e.rect) for e in elements]
            if now == last:
                return elements
            if time.monotonic() > deadline:
                print(f"walk: note: {screen.name} never held still for a moment", flush=True)
                return elements
            last = now
            time.sleep(0.1)

    def bring_into_view(self, screen):
        """Waits until the screen's place holds still (a panel slides in), scrolls each of its scroll
        areas through once and back (a section is made when it is first scrolled to), and waits until
        the screen holds still. Without this, which controls the walk reads would depend on how fast
        the machine is. The last reading is the one the walk's next look at the controls takes."""
        say(f"bringing {screen.name} into view")
        root = self.scope_root(screen)
        self.until(lambda: (rect_of(root), time.sleep(0.1), rect_of(root)), lambda two: two[0] == two[2], timeout=10)
        for bar in list(self.tree.through_holders(root, "scroll bar")):
            try:
                value = bar.queryValue()
                low, high, was = value.minimumValue, value.maximumValue, value.currentValue
                length = max(rect_of(bar)[2:])
            except Exception:
                continue
            # A scroll area's bar counts pixels: most of its length at a time leaves nothing unseen.
            page = max(1, int(length * 0.8))
            position = low
            while position < high:
                position = min(high, position + page)
                value.currentValue = position
                self.settle(f"scrolling {screen.name} to {position} of {high}")
            value.currentValue = was
            self.settle(f"scrolling {screen.name} back")
            say(f"scrolled a bar {high - low:g} long through")
        self.read = self.hold_still(screen)
        say("held still")

    def controls(self, screen):
        """The screen's controls, each with its name for the walk (role, name and how many alike
        came before it): those under the screen's scope (its sheet, its panel, or its window
        outside every sheet), focusable or pressed by the pointer, and of a long list only the
        first item. Controls taken on an earlier screen are left out."""
        elements = self.read or self.tree.elements(self.scope_root(screen))
        self.read = None
        top = screen.dialogs[-1] if screen.dialogs else None
        items = {}
        chosen = []
        for element in elements:
            if element.role in NOT_CONTROLS or (not screen.scope and element.dialog != top):
                continue
            if not element.has(pyatspi.STATE_FOCUSABLE) and element.role not in POINTER_ROLES:
                continue
            if not element.name.strip():
                where = f"{element.role} at {element.rect[0]},{element.rect[1]} ({element.rect[2]}\u00d7{element.rect[3]}) in {element.parent_role}"
                if (screen.name, where) not in self.unnamed:
                    self.unnamed.append((screen.name, where))
            if (element.place in self.walked_elsewhere and not screen.walk_all) or not element.has(pyatspi.STATE_SENSITIVE):
                continue
            if element.parent_role in ITEM_PARENTS:
                items.setdefault(element.parent_path, []).append(element)
                continue
            # A grid of buttons named alike ("Underlay a letter: A", "…: B", …) is a list too.
            if ": " in element.name:
                alike = (element.parent_path, element.role, element.name.split(": ")[0])
                items.setdefault(alike, []).append(element)
                continue
            chosen.append(element)
        for siblings in items.values():
            chosen += siblings if screen.whole_lists and len(siblings) <= WHOLE_LIST else siblings[:1]
        seen = {}
        for element in chosen:
            key = (element.role, element.name)
            seen[key] = seen.get(key, 0) + 1
            element.signature = (*key, seen[key])
        return chosen

    def walk(self, screen):
        start = time.monotonic()
        self.screen = screen
        self.open(screen)
        e2e.shot(f"walk-{screen.slug}")
        done = set()
        paths = set()
        reached = []
        gone = {}
        # A control that leaves the screen has it opened afresh, with new elements: the walk reads
        # the screen again and goes on with what it has not taken. Some controls come only later
        # (a section made when it is first scrolled to): what a round leaves new, the next takes.
        for _ in range(60):
            todo = [element for element in self.controls(screen) if element.signature not in done]
            if not todo:
                break
            self.reopened = False
            if os.environ.get("WALK_LIST"):  # only look: what the walk would take here
                for element in todo:
                    print(f"walk:   {element.label()} {element.rect} {'focusable' if element.has(pyatspi.STATE_FOCUSABLE) else 'pointer'}")
                done = {element.signature for element in todo}
                break
            for element in todo:
                if not still_showing(element.node):
                    # The screen was made anew under the walk (a page made ahead took the place of
                    # the one shown): read it again, and try this control twice at most.
                    gone[element.signature] = gone.get(element.signature, 0) + 1
                    if gone[element.signature] >= 2:
                        done.add(element.signature)
                    break
                done.add(element.signature)
                paths.add(element.place)
                reached.append(element.label())
                self.take(screen, element)
                self.check_choices()
                if self.reopened:
                    break
        else:
            fail(f"{screen.name}: the walk never came to an end")
        self.walked_elsewhere |= paths
        self.counts.append((screen.name, len(done)))
        print(f"walk: {screen.name}: {len(done)} controls ({time.monotonic() - start:.1f} s)", flush=True)
        print(f"walk: {screen.name}: reached {len(reached)}: {', '.join(reached)}", flush=True)
        self.choices = []

    def check_choices(self):
        """A choice the walk made in a drop-down must hold while the walk works the screen's other
        controls: one that, once the screen was drawn again (another control changed what it
        shows), shows what it showed before the walk's last choice was never taken by its handler."""
        self.choices = [choice for choice in self.choices if still_showing(choice[0])]
        for node, what, before, chosen in self.choices:
            if self.shown(node) == before:
                fail(f"{what}: chose \"{chosen}\" by keys, but once the screen was drawn again it showed \"{before}\" again: "
                     "the choice did not hold")

    def take(self, screen, element):
        """Activates one control by keys and by the pointer, coming back after each."""
        if not still_showing(element.node):
            return
        what = f"{screen.name}: {element.label()}"
        say(what)
        refusal = NEVER_PRESS.get((element.role, element.name)) or NEVER_PRESS_ROLES.get(element.role)
        focusable = element.has(pyatspi.STATE_FOCUSABLE)
        took_keys = False
        if focusable and self.give_focus(screen, element):
            took_keys = True
            self.press_keys(screen, element, what, refusal)
        if refusal or self.reopened or not still_showing(element.node):
            return
        if self.click(screen, element, what):
            say("clicked")
            self.come_back(screen, f"{what} by the pointer", element)
            say("back")
        # An item takes the keyboard once clicked.
        if focusable and not took_keys and not self.reopened and still_showing(element.node):
            if self.give_focus(screen, element):
                self.press_keys(screen, element, what, refusal)
            else:
                self.no_keyboard.append(what)

    def press_keys(self, screen, element, what, refusal):
        if refusal:
            self.key("Escape")
            self.settle(f"{what} (never pressed: {refusal}), Escape")
        else:
            self.activate_by_keys(screen, element, what)
        say("keys done")
        self.come_back(screen, f"{what} by keys", element)
        say("back")

    def give_focus(self, screen, element):
        """Gives the control the keyboard, as a screen reader's "focus here" does (it also scrolls
        it into view); False if it does not take it."""
        self.focus_window(screen.xid)
        if focused(element.node):
            return True
        try:
            element.node.queryComponent().grabFocus()
        except Exception:
            return False
        deadline = time.monotonic() + 0.5
        while time.monotonic() < deadline:
            if focused(element.node):
                return True
            time.sleep(0.03)
        return False

    def activate_by_keys(self, screen, element, what):
        """Presses the control's keys; what it shows afterwards must be what the keys did: a
        drop-down the entry chosen, a stepper its value moved by its step, a check box its state
        flipped. A control that no longer has the keyboard afterwards opened something or left the
        screen, which the walk comes back from; it is not read."""
        if element.role == "combo box":
            # Each entry by Home and Down (the change handler runs); Alt+Down opens the list,
            # Escape closes it.
            self.choose_entries(element, what)
            if focused(element.node):
                before = set(self.windows())
                self.key("alt+Down")
                try:
                    e2e.wait_for(f"the list of {what}", lambda: set(self.windows()) - before, timeout=5)
                except e2e.StepFailed:
                    fail(f"{what}: Alt+Down opened no list")
                self.settle(f"{what}, Alt+Down")
                self.key("Escape")
                self.settle(f"{what}, Alt+Down, Escape")
            return
        if element.role == "spin button" and self.step_both_ways(element, what):
            return
        checked = element.role == "check box" and self.checked(element.node)
        for key in KEYS_BY_ROLE.get(element.role, ("space",)):
            self.key(key)
            self.settle(f"{what}, {key}")
        if element.role == "check box" and focused(element.node):
            now = self.until(lambda: self.checked(element.node), lambda flipped: flipped != checked)
            if now == checked:
                fail(f"{what}: Space left it {'checked' if checked else 'unchecked'}")

    # -- what a control shows

    @staticmethod
    def checked(node):
        try:
            return node.getState().contains(pyatspi.STATE_CHECKED)
        except Exception:
            return None

    @staticmethod
    def shown(node):
        """The entry a drop-down shows: what it reads as its description."""
        try:
            return node.description
        except Exception:
            return None

    @staticmethod
    def entries(node):
        """The entries of a drop-down's list, or none for one that takes typing."""
        try:
            if node.childCount != 1:
                return []
            listing = node.getChildAtIndex(0)
            return [child.name for child in listing.children()]
        except Exception:
            return []

    def choose_entries(self, element, what):
        """Chooses the drop-down's entries by keys: Home (the first), Down to the last (at most
        WHOLE_LIST steps), Home again. After each key it must show the entry chosen. Its last
        choice, and what it showed before, are noted for check_choices."""
        node = element.node
        entries = self.entries(node)
        shown = self.shown(node)
        if len(entries) < 2 or shown not in entries:
            # Nothing to choose, or a drop-down that takes typing: Down, the next entry.
            self.key("Down")
            self.settle(f"{what}, Down")
            return
        index = entries.index(shown)
        keys = (["Home"] if index else []) + ["Down"] * min(len(entries) - 1, WHOLE_LIST) + ["Home"]
        for key in keys:
            target = 0 if key == "Home" else min(index + 1, len(entries) - 1)
            if target == index:
                continue
            self.key(key)
            self.settle(f"{what}, {key}")
            if not focused(node):
                return
            now = self.until(lambda: self.shown(node), lambda text: text == entries[target])
            if now != entries[target]:
                entries = self.entries(node)  # a choice may make the list anew
                if target >= len(entries) or now != entries[target]:
                    fail(f"{what}: {key} chose \"{entries[min(target, len(entries) - 1)]}\", but it shows \"{now}\"")
            self.choices = [c for c in self.choices if c[0] is not node] + [(node, what, shown, now)]
            shown, index = now, target

    def step_both_ways(self, element, what):
        """Up and Down on a stepper: each must move its value by its step (up to its ends). False
        for a stepper without a value to read."""
        try:
            value = element.node.queryValue()
            low, high, step, now = value.minimumValue, value.maximumValue, value.minimumIncrement, value.currentValue
        except Exception:
            return False
        if step <= 0:
            return False
        for key in ("Up", "Down"):
            expected = min(high, now + step) if key == "Up" else max(low, now - step)
            self.key(key)
            self.settle(f"{what}, {key}")
            if not focused(element.node):
                return True
            was, now = now, self.until(lambda: value.currentValue, lambda v: abs(v - expected) < 1e-6)
            if abs(now - expected) >= 1e-6:
                fail(f"{what}: {key} took its value from {was:g} to {now:g}, not by its step of {step:g} to {expected:g}")
        return True

    def click(self, screen, element, what):
        """Clicks the centre of the part of the control that shows; False if none shows."""
        try:
            rect = rect_of(element.node)
        except Exception:
            return False
        shown = rect
        # Clipped by the window and by what scrolls it (read afresh: the keys may have scrolled).
        frame = self.tree.frame(screen.frame)
        if frame is None:
            return False
        for ancestor in self.ancestors(element.node):
            try:
                a = rect_of(ancestor)
            except Exception:
                continue
            if a[2] > 0 and a[3] > 0:
                shown = intersect(shown, a)
        if shown[2] <= 0 or shown[3] <= 0:
            return False
        x, y = shown[0] + shown[2] // 2, shown[1] + shown[3] // 2
        self.focus_window(screen.xid)
        e2e.xdo("mousemove", "--sync", x, y, "click", 1, "mousemove", *CORNER)
        self.settle(f"{what}, click at {x},{y}")
        return True

    @staticmethod
    def ancestors(node):
        found = []
        try:
            up = node.parent
            while up is not None and up.getRoleName() != "application":
                found.append(up)
                up = up.parent
        except Exception:
            pass
        return found


# ---- the screens

class Screen:
    """A place the walk stands: how to open it (from the library window with nothing over it),
    the element that shows it is open, the element whose controls are its own (none: the whole
    window outside its sheets) and the window it lies in. The walk ends the program there, its
    sheet still open, and starts it again for the next screen."""

    def __init__(self, name, opener, landmark, scope=None, frame="Kadrill Lab", whole_panel=False, whole_lists=True, walk_all=False):
        self.name, self.opener, self.landmark, self.scope, self.frame = name, opener, landmark, scope, frame
        # The scope's element names a part of a panel (an inspector's form): its controls are all
        # those of the box it starts (the buttons pinned below the form too).
        self.whole_panel = whole_panel
        # The command palette's rows run commands of the library (loading the examples would fill
        # it): only the first and the last are taken.
        self.whole_lists = whole_lists
        # Its controls act otherwise than on the screen where the walk took them first (the export
        # panel for a sprite atlas): they are taken again.
        self.walk_all = walk_all
        self.given = (landmark, scope)
        self.slug = "".join(c if c.isalnum() else "-" for c in name.lower())
        self.landmark_node = None
        self.windows = ()
        self.dialogs = ()
        self.xid = None


def sheet(name, opener, title=None, role="dialog"):
    """A sheet over the main window: assistive technology reads it as a dialog (or an alert)
    named by its title; without a title, the sheet the opener brought."""
    return Screen(name, opener, (role, title), (role, title))


def panel(name, opener, title, walk_all=False):
    """An inspector of the font's home, its form named as its tab."""
    return Screen(name, opener, ("filler", title), ("filler", title), whole_panel=True, walk_all=walk_all)


def keys(*names):
    return lambda walker: walker.key(*names)


def click(name, role=None):
    def opener(walker):
        walker.app.click(name, role)
        e2e.xdo("mousemove", *CORNER)
    return opener


def focus(name, role):
    """Gives the element the keyboard, as a screen reader's "focus here" does."""
    def opener(walker):
        frame = walker.tree.frame("Kadrill Lab")
        element = e2e.wait_for(f"{role} \"{name}\"", lambda: walker.find(frame, (role, name)))
        element.node.queryComponent().grabFocus()
        e2e.wait_for(f"{role} \"{name}\" to take the keyboard", lambda: focused(element.node))
    return opener


def tab_to(name, role):
    """Presses Tab until the element (without a name: any element of the role) has the keyboard
    (a list's item takes no focus from AT-SPI)."""
    def opener(walker):
        frame = walker.tree.frame("Kadrill Lab")
        for _ in range(20):
            walker.key("Tab")
            walker.settle(f"Tab on the way to {role} \"{name}\"")
            if any(e.has(pyatspi.STATE_FOCUSED) and e.role == role and name in (None, e.name) for e in walker.tree.each_element(frame)):
                return
        fail(f"Tab never reached {role} \"{name}\"")
    return opener


def first_group(walker):
    """The kerning panel's first group row, whatever the walk has named its groups by now (a pair
    row names a pair, as "T @diagonal"); with no group left, "New group" brings the same sheet."""
    frame = walker.tree.frame("Kadrill Lab")
    e2e.wait_for("the kerning panel's \"New group\"", lambda: walker.find(frame, ("push button", "New group")))
    groups = [e for e in walker.tree.elements(frame) if e.role == "push button" and e.name.startswith("@") and " " not in e.name]
    name = groups[0].name if groups else "New group"
    focus(name, "push button")(walker)
    walker.key("space")


def underlay_button(walker):
    """The inspector's underlay button by the keyboard (it lies below the inspector's fold, where
    a click would miss it): "Underlay a letter …", or "Underlay: X …" once the walk chose one."""
    frame = walker.tree.frame("Kadrill Lab")
    found = e2e.wait_for("the underlay button", lambda: next((
        e for e in walker.tree.each_element(frame) if e.role == "push button" and e.name.startswith("Underlay") and e.name.endswith("\u2026")),
        None))
    focus(found.name, "push button")(walker)
    walker.key("space")


def delete_question(walker):
    """The first font of the sidebar's list, its menu by a right click; the last entry is Delete.
    (The walk may have made a font by now: whichever comes first.)"""
    frame = walker.tree.frame("Kadrill Lab")
    fonts = [e for e in walker.tree.elements(frame) if e.role == "list item" and e.clip[2] > 0]
    first = min(fonts, key=lambda e: (e.rect[0], e.rect[1]))
    x, y, w, h = first.clip
    before = set(walker.windows())
    e2e.xdo("mousemove", "--sync", x + w // 2, y + h // 2, "click", 3)
    e2e.wait_for("the font's menu", lambda: set(walker.windows()) - before)
    walker.key("Up", "Return")


def wait(name, role=None):
    return lambda walker: walker.app.wait(name, role)


def steps(*openers):
    def opener(walker):
        for step in openers:
            step(walker)
            walker.settle("opening")
    return opener


def palette(title):
    """Runs a command of the command palette (Ctrl+K), by its title."""
    def opener(walker):
        walker.key("ctrl+k")
        walker.app.wait("Search commands", "text")
        walker.app.type(title)
        e2e.wait_for(f"{title} in the palette", lambda: walker.app.find(title, "list item"))
        walker.key("Return")
    return opener


def menu_entry(*moves):
    """Opens the focused control's context menu by the Menu key and runs the entry the moves lead to."""
    def opener(walker):
        before = set(walker.windows())
        walker.key("Menu")
        e2e.wait_for("the menu", lambda: set(walker.windows()) - before)
        walker.key(*moves, "Return")
    return opener


def showing(walker, role, name):
    return walker.tree.find(walker.tree.frame("Kadrill Lab"), role, name) is not None


def at_library(walker):
    """The library window with nothing over it (the openers below start wherever the last screen
    left the walk, and go no further back than they must)."""
    walker.close_extras()
    if not showing(walker, "label", "Your fonts, at a glance"):
        walker.go_home()


def at(opener):
    return steps(at_library, opener)


def open_font(walker):
    walker.close_extras()
    # The walk's font (a row of the library may have opened another one).
    if showing(walker, "filler", "Font page") and showing(walker, "label", "Walk Sans"):
        return
    if showing(walker, "filler", "Glyph editor") and showing(walker, "label", "Walk Sans"):
        walker.leave_editor_or_font(walker.tree.frame("Kadrill Lab"))
    else:
        at_library(walker)
        walker.app.click("Walk Sans", "list item")
    walker.app.wait("Font page")
    walker.settle("opening the font")


def open_editor(walker):
    walker.close_extras()
    if not showing(walker, "filler", "Glyph editor"):
        open_font(walker)
        walker.app.click("Glyph A", "push button")
        walker.app.wait("Glyph editor")
        walker.settle("opening the glyph editor")


def inspector(tab, *more):
    """The font's home with one inspector tab open (its button is a check box, checked while it
    is open)."""
    def open_tab(walker):
        frame = walker.tree.frame("Kadrill Lab")
        button = e2e.wait_for(f"the tab {tab}", lambda: walker.find(frame, ("check box", tab)))
        if not button.has(pyatspi.STATE_CHECKED):
            click(tab, "check box")(walker)
    return steps(open_font, open_tab, *more)


FONT_HOME = "font home"
SCREENS = [
    Screen("library", at_library, ("label", "Your fonts, at a glance")),
    Screen("command palette", at(keys("ctrl+k")), ("dialog", "Commands"), ("dialog", "Commands"), whole_lists=False),
    sheet("new font sheet", at(click("New font", "push button")), "New font"),
    sheet("learn", at(click("Learn: tutorials, example fonts and tips", "push button")), "Kadrill field guide"),
    # The font list's menu, by keys: its last entry is Delete. (The walk may have made a font by now.)
    sheet("delete question", at(delete_question), role="alert"),
    Screen("settings window", keys("ctrl+comma"), ("dialog", "Settings"), ("dialog", "Settings"), frame="Settings"),
    Screen(FONT_HOME, open_font, ("filler", "Font page")),
    sheet("font home: preview", steps(open_font, keys("ctrl+shift+s")), "Type specimen"),
    sheet("font home: character sets", steps(open_font, keys("ctrl+shift+c")), "Character sets"),
    panel("font home: settings", inspector("Settings"), "Font settings"),
    panel("font home: spacing", inspector("Spacing"), "Spacing"),
    # Before the panel: its walk may remove or rename the seeded group.
    sheet("font home: kerning group", inspector("Kerning", first_group)),
    sheet("font home: new kerning group", inspector("Kerning", click("New group", "push button"))),
    panel("font home: kerning", inspector("Kerning"), "Kerning"),
    panel("font home: automation", inspector("Automation"), "Automation"),
    panel("font home: versions", inspector("Versions"), "Versions"),
    panel("font home: export", inspector("Export"), "Export"),
    panel("font home: export as a sprite atlas", inspector("Export", click("Sprite atlas (.fnt + .png)", "radio button")), "Export",
          walk_all=True),
    # Before the editor: its walk sets an underlay, and the button then names it.
    sheet("glyph editor: underlay picker", steps(open_editor, underlay_button)),
    Screen("glyph editor", open_editor, ("filler", "Glyph editor")),
]


# ---- the library it walks

def seed_library(home):
    """A library with one font that has glyphs, kerning pairs, a group, palette colours and two
    versions, so that every row and well the screens offer exists."""
    library = os.path.join(home, "Documents", "KadrillFonts")
    os.makedirs(library)
    draft = os.path.join(home, "walk.json")
    e2e.run([TOOL, "new", draft, "--name", "Walk Sans", "--starter"])
    e2e.run([TOOL, "kern", draft, "--pair", "AV", "--quarters", "-2"])
    e2e.run([TOOL, "kern", draft, "--pair", "TA", "--quarters", "-1"])
    e2e.run([TOOL, "group", draft, "--name", "diagonal", "--members", "AVW", "--side", "both"])
    e2e.run([TOOL, "kern", draft, "--pair", "T @diagonal", "--quarters", "-1"])
    with open(draft) as file:
        document = json.load(file)
    os.remove(draft)
    document["palette"] = [{"red": 9, "green": 0, "blue": 255, "alpha": 255}, {"red": 255, "green": 59, "blue": 48, "alpha": 255}]
    with open(os.path.join(library, document["id"] + ".json"), "w") as file:
        json.dump(document, file)
    versions = os.path.join(home, "Documents", "KadrillVersionen")
    os.makedirs(os.path.join(versions, document["id"]))
    index = []
    for day, note, summary, named in ((10, "First draft", "First version", True), (11, "", "Kerning of T changed", False)):
        version = str(uuid.uuid4()).upper()
        with open(os.path.join(versions, document["id"], version + ".json"), "w") as file:
            json.dump(document, file)
        index.append({"id": version, "fontID": document["id"], "date": f"2026-01-{day}T10:00:00Z", "note": note, "summary": summary,
                      "isNamed": named})
    with open(os.path.join(versions, "index.json"), "w") as file:
        json.dump(index, file)


def main():
    e2e.empty_shots_folder()
    root = tempfile.mkdtemp(prefix="kadrill-walk-")
    walker = None
    started = time.monotonic()
    only = os.environ.get("WALK_ONLY")
    # A part of the walk that names a screen there is no longer would pass having walked nothing.
    unknown = set(only.split(",")) - {screen.name for screen in SCREENS} if only else set()
    if unknown:
        print(f"walk: WALK_ONLY names no screen: {', '.join(sorted(unknown))}", file=sys.stderr)
        return 1
    try:
        seed_library(os.path.join(root, "walker"))
        walker = Walker(root)
        for index, screen in enumerate(SCREENS):
            if only and screen.name not in only.split(","):
                continue
            if walker.app is None:
                walker.start()
            walker.walk(screen)
            # Both ways a user ends the program, from every screen, in turn.
            walker.quit(screen, ("Ctrl+Q", "closing the window")[index % 2])
        total = sum(count for _, count in walker.counts)
        for what in walker.no_keyboard:
            print(f"walk: note: {what} is focusable but never took the keyboard", flush=True)
        print(f"walk: all screens: {total} controls in {time.monotonic() - started:.1f} s", flush=True)
        if walker.unnamed:
            for screen, where in walker.unnamed:
                print(f"walk: {screen}: a control without a name: {where}", file=sys.stderr)
            print(f"walk: {len(walker.unnamed)} controls without a name", file=sys.stderr)
            return 1
        return 0
    except (WalkFailed, e2e.StepFailed, OSError, ValueError, KeyError, IndexError, subprocess.SubprocessError) as error:
        try:
            e2e.shot("FAILED")
        except Exception:
            pass
        where = walker.screen.name if walker and walker.screen else "start"
        print(f"walk: FAILED on {where}: {error}", file=sys.stderr)
        if walker:
            for screen, where in walker.unnamed:
                print(f"walk: {screen}: a control without a name: {where}", file=sys.stderr)
        return 1
    finally:
        if walker and walker.app:
            walker.app.stop()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
