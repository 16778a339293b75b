# The layers: each folder of sources with the folders whose headers its files may include,
# all beneath it, its own among them. Read by check_layers.cmake, which enforces it, and by
# the test that holds docs/house.md to it.

# The libraries beneath the system: the crate driver, whole-or-nothing files, and the
# system's own rasteriser, whose pixels are the truth the golden pictures hold.
set(allowed_camac      camac)
set(allowed_files      files)
set(allowed_raster     files raster)
# The system, bottom first: the state; the screen services; the view; the chart; the
# readout; the record files, which read and write files and nothing else; the run files, which
# hold many records in one HDF5 file; the shell.
set(allowed_state      state)
set(allowed_screen     state screen raster)
set(allowed_view       state screen view)
set(allowed_chart      state screen view chart)
set(allowed_acquire    state screen camac acquire)
set(allowed_records    state files records)
set(allowed_runs       state files records runs)
set(allowed_app        state screen view chart acquire camac files records runs app)
# Beside the system: the report files; the tables of a run, which read many records and
# compute their bars as the chart does.
set(allowed_report     state view chart files records report)
set(allowed_run_table  state chart files records runs report run_table)
# Stand-ins for the machine: the simulated crate; then the command line of all three
# programs, which checks values against the facts beneath it (faults, figure formats, the
# PNG's scale) and makes the shell's session; the headless and SDL2 screens, real ports.
set(allowed_sim_crate  state camac sim_crate)
set(allowed_cli        state files raster records runs app report sim_crate cli)
# The reading floor beneath the three programs that read: the picture of a record over a state
# of its own on the headless screen, the view as keys, the records a table is made of.
set(allowed_reading    state screen raster camac files records runs app report run_table cli
                       sim_crate reading)
set(allowed_headless   state screen raster view chart acquire camac files records runs app report
                       run_table cli sim_crate reading net_crate headless)
set(allowed_sdl_window state screen raster acquire camac files records runs app cli sim_crate
                       net_crate sdl_window)
set(allowed_port_hw    state screen camac app cli sdl_window port_hw)
# The crate over the network: the wire format and the link a program reads through, at the
# floor of the real ports; and camview-crated, which serves a crate through it.
set(allowed_net_crate  state camac files net_crate)
set(allowed_crated     state camac files acquire sim_crate cli port_hw net_crate crated)
# The top: camview from Python, over the render tool's tables and picture and the run files.
set(allowed_python     state raster records runs run_table cli reading python)
# The runs in a browser: the files read through runs/ and records/, the chart drawn as the
# render tool draws it (reading/), the report's figures and the run's tables.
set(allowed_serve      state files raster chart records runs report run_table cli reading serve)

set(folders camac files raster state screen view chart acquire records runs app report run_table
            sim_crate cli reading headless sdl_window port_hw net_crate crated python serve)
