# Two commands do all the set-up on a fresh Debian 12 machine:
#   make play   install missing packages, build the game and Media.Plix, start the game
#   make test   install missing packages, build, run every test through CTest
#   make web    the game for the browser: build-web/tolvek.html, .js, .wasm, .data
BUILD      := build
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja
CTEST      := ctest --no-tests=error --output-on-failure -j$(JOBS)

.PHONY: all deps configure build play web web-check web-test test test-unit test-asan test-tsan test-fuzz format bench clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	cmake --build $(BUILD) -j$(JOBS)

play: build
	cd $(BUILD)/bin && ./tolvek

# The browser build: emscripten and the libraries built from Debian's source packages (cached in
# build-web/libs), then the game against the package the desktop build makes.
WEB        := build-web
web: configure
	cmake --build $(BUILD) -j$(JOBS) --target media
	@bash scripts/install-deps.sh --web
	JOBS=$(JOBS) bash scripts/build-web-libs.sh $(WEB)/libs
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release \
	  -DTOLVEK_WEB=ON -DTOLVEK_WEB_PREFIX=$(CURDIR)/$(WEB)/libs/prefix \
	  -DTOLVEK_MEDIA_PACKAGE=$(CURDIR)/$(BUILD)/bin/Media.Plix \
	  "-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node;--no-experimental-fetch" >/dev/null
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB) -j$(JOBS) --target tolvek tolvek-replay

# Plays the start of the browser build in headless Chromium (puppeteer-core from npm, kept in
# build-web/node), served from 127.0.0.1; screenshots go to build-web/check-*.png.
PUPPETEER  := $(WEB)/node/node_modules/puppeteer-core
$(PUPPETEER):
	npm install --prefix $(WEB)/node --no-audit --no-fund puppeteer-core@21.11.0

web-check: web $(PUPPETEER)
	@port=$$((20000 + $$$$ % 20000)); python3 -m http.server $$port --bind 127.0.0.1 -d $(WEB) >/dev/null 2>&1 & server=$$!; \
	  sleep 1; NODE_PATH=$(CURDIR)/$(WEB)/node/node_modules node tests/web/check.js http://127.0.0.1:$$port/tolvek.html $(CURDIR)/$(WEB)/check; \
	  status=$$?; kill $$server; exit $$status

# The browser build is the same game (tests/web/same-game.js): every stored replay played by the
# browser build of tolvek-replay in headless Chromium, its title frame against the desktop's, and
# the page's own title. .ci/run runs it after make test.
web-test: web $(PUPPETEER)
	cmake --build $(BUILD) -j$(JOBS) --target tolvek-replay
	NODE_PATH=$(CURDIR)/$(WEB)/node/node_modules node tests/web/same-game.js $(WEB) $(BUILD)/bin .

# Unit and integration tests in the main tree, then again under ASan+UBSan, then each fuzz
# target for a few seconds when clang is there.
test: test-unit test-asan test-tsan test-fuzz

test-unit: build
	cd $(BUILD) && $(CTEST)

test-asan: build
	@cmake -S . -B $(BUILD)/asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DTOLVEK_SANITIZE=ON \
	  -DTOLVEK_MEDIA=OFF -DTOLVEK_BENCH=OFF -DTOLVEK_MEDIA_PACKAGE=$(CURDIR)/$(BUILD)/bin/Media.Plix >/dev/null
	cmake --build $(BUILD)/asan -j$(JOBS)
	cd $(BUILD)/asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 $(CTEST) -LE no-asan

# The code that runs on more than one thread (the mixer and music player, the multimedia timer)
# once more under ThreadSanitizer: the test programs labelled tsan (tests/CMakeLists.txt).
test-tsan: build
	@cmake -S . -B $(BUILD)/tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVEK_THREAD_SANITIZE=ON \
	  -DTOLVEK_MEDIA=OFF -DTOLVEK_BENCH=OFF -DTOLVEK_MEDIA_PACKAGE=$(CURDIR)/$(BUILD)/bin/Media.Plix >/dev/null
	cmake --build $(BUILD)/tsan -j$(JOBS) --target tsan-tests
	cd $(BUILD)/tsan && TSAN_OPTIONS=halt_on_error=1 $(CTEST) -L tsan

test-fuzz: deps
	@if command -v clang++ >/dev/null 2>&1; then \
	  cmake -S . -B $(BUILD)/fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVEK_FUZZ=ON \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null && \
	  cmake --build $(BUILD)/fuzz -j$(JOBS) --target fuzzers && \
	  cd $(BUILD)/fuzz && $(CTEST); \
	else echo "test-fuzz: clang++ not found, fuzz targets skipped"; fi

bench: build
	@for b in $(BUILD)/bin/bench_*; do echo "== $$b"; $$b; done

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD)
