# One entry point over CMake (the shell) and npm (the web client, the test
# backend and the end-to-end tests).
BUILD_DIR ?= build
WEB_SOURCES := $(shell find web -type f -not -path '*/node_modules/*' 2>/dev/null) package-lock.json

# The build settings (README): read from the environment when the web client is
# built. The file beside the build keeps the values of the export this Makefile built
# last, written once that build succeeded. The export is built again when a value
# differs from the kept one, and when it is newer than the file: then it was built
# outside this Makefile (`npm run build`, or `make` with another BUILD_DIR), with
# settings nobody kept. A new export makes the shell's asset table older than it, so
# the shell is rebuilt with it; CMake reads API_BASE_URL itself at every configure.
BUILD_SETTINGS := API_BASE_URL PINNED_BARCODE_KEYS AUTHENTICATOR_ENTE_URL AUTHENTICATOR_GOOGLE_URL
SETTINGS_FILE := $(BUILD_DIR)/build-settings
settings_now := $(foreach name,$(BUILD_SETTINGS),$(name)=$(value $(name));)
web_stale :=
ifneq ($(settings_now),$(file <$(SETTINGS_FILE)))
web_stale := FORCE
endif
ifneq ($(shell [ web-build/index.html -nt $(SETTINGS_FILE) ] && echo newer),)
web_stale := FORCE
endif

.PHONY: build run test bench fuzz bootstrap clean FORCE

bootstrap:
	@scripts/bootstrap.sh

# Only the end-to-end tests build the client with stand-ins or into another folder. The
# bundler's list of every file it wrote goes to the log; a failed build shows its end.
WEB_BUILD_LOG := $(BUILD_DIR)/web-build.log
web-build/index.html: export OP_BUILD_SETTINGS := $(settings_now)
web-build/index.html: $(WEB_SOURCES) $(web_stale) | bootstrap
	@mkdir -p $(BUILD_DIR)
	@env -u OP_TALK_FAKES -u OP_WEB_OUT_DIR -u OP_BUILD_SETTINGS npm run --silent build >$(WEB_BUILD_LOG) 2>&1 \
	  || { tail -n 60 $(WEB_BUILD_LOG) >&2; echo "the web client did not build (all of it: $(WEB_BUILD_LOG))" >&2; exit 1; }
	@node scripts/web-build-summary.mjs web-build $(WEB_BUILD_LOG)
	@printf '%s\n' "$$OP_BUILD_SETTINGS" > $(SETTINGS_FILE)

# The program and what it links; each command below builds what it runs on top.
build: bootstrap web-build/index.html
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD_DIR) -- --quiet

run: build
	@BUILD_DIR=$(BUILD_DIR) scripts/run.sh

test: build
	@cmake --build $(BUILD_DIR) --target tests -- --quiet
	@scripts/test-all.sh

bench: build
	@cmake --build $(BUILD_DIR) --target benchmarks -- --quiet
	@scripts/bench.sh

fuzz:
	@BOOTSTRAP_FUZZ=1 scripts/bootstrap.sh
	@scripts/fuzz.sh

clean:
	rm -rf $(BUILD_DIR) build-fuzz web-build
