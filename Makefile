# Two commands do all set-up on a fresh Debian 12 machine:
#   make run    installs what is missing, builds the editor and starts it
#   make test   installs what is missing, builds and runs all tests headless
.PHONY: run test build bench fuzz format

# Seconds each fuzz target runs for `make fuzz`.
FUZZ_SECONDS ?= 600

run:
	scripts/install-deps.sh run
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build -j$$(nproc) --target velmo
	./build/app/velmo

test:
	scripts/install-deps.sh test
	scripts/test.sh

build:
	scripts/install-deps.sh run
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build -j$$(nproc)

bench: build
	cmake --build build --target bench

fuzz:
	scripts/install-deps.sh test
	scripts/fuzz.sh $(FUZZ_SECONDS)

format:
	scripts/install-deps.sh format
	clang-format -i $$(git ls-files '*.cpp' '*.h')
