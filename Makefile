# Two commands do all the set-up on a fresh Debian 12 machine:
#   make play   install missing packages, build the game and Media.Plix, start the game
#   make test   install missing packages, build, run every test through CTest
BUILD      := build
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja
CTEST      := ctest --no-tests=error --output-on-failure -j$(JOBS)

.PHONY: all deps configure build play test test-unit test-asan test-tsan test-fuzz format bench clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	cmake --build $(BUILD) -j$(JOBS)

play: build
	cd $(BUILD)/bin && ./tolvek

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
# once more under ThreadSanitizer.
test-tsan: build
	@cmake -S . -B $(BUILD)/tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVEK_THREAD_SANITIZE=ON \
	  -DTOLVEK_MEDIA=OFF -DTOLVEK_BENCH=OFF -DTOLVEK_MEDIA_PACKAGE=$(CURDIR)/$(BUILD)/bin/Media.Plix >/dev/null
	cmake --build $(BUILD)/tsan -j$(JOBS) --target sound_test shell_test
	cd $(BUILD)/tsan && TSAN_OPTIONS=halt_on_error=1 $(CTEST) -R '^(FMODErrorText|FormTest|InputTest|LoadingTest|MMTimer|MessageQueue|MixerStart|MixerTest|MusicTest|MusicThreads|OggDecoder|PallixSoundTest|SettingsFile|SettingsFolder|SoundDecoders|SoundStart|TuningTest|WavDecoder)\.'

test-fuzz: deps
	@if command -v clang++ >/dev/null 2>&1; then \
	  cmake -S . -B $(BUILD)/fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVEK_FUZZ=ON \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null && \
	  cmake --build $(BUILD)/fuzz -j$(JOBS) && \
	  cd $(BUILD)/fuzz && $(CTEST); \
	else echo "test-fuzz: clang++ not found, fuzz targets skipped"; fi

bench: build
	@for b in $(BUILD)/bin/bench_*; do echo "== $$b"; $$b; done

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD)
