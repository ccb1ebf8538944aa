! A host written in Fortran: links liblocalprops.so (nothing is loaded by hand), performs the
! handshake with a message sink and an options handler written in Fortran, opens a property
! context on the platform for methane, propane and n-hexane under PENG-ROB, fits the local models
! with pFlash2_par (precall, then a normal call), evaluates pKValues with its derivatives and
! checks them against central differences, evaluates the stage residual pyKx of every component
! from the data set with its temperature and pressure derivatives (checked the same way), and
! releases every data set.
!
! Build: compile localprops.f90 (installed beside host_abi.h) with this file and link
! liblocalprops.so and libthermoplatform.so; with CMake, link localprops::fortran and
! localprops::platform. Exit status 0 when every call and every check succeeded.

! The host objects the module calls back: the sink prints each line, the handler answers the
! solver options local properties need.
module fortran_host_objects
  use, intrinsic :: iso_c_binding
  use localprops
  implicit none
  private
  public :: attach_host_objects, errors_reported

  type(MessageSinkVtbl), target, save :: sink_slots
  type(MessageSink), target, save :: sink
  type(ZRVOptionsHandlerVtbl), target, save :: handler_slots
  type(ZRVOptionsHandler), target, save :: handler
  integer, save :: errors_reported = 0

contains

  ! The handshake record with both objects (version 1: no service provider).
  function attach_host_objects() result(record)
    type(DLLInitializationData) :: record
    sink_slots%PrintLine = c_funloc(print_line)
    sink_slots%EndMessage = c_funloc(end_message)
    sink%vtbl = c_loc(sink_slots)
    handler_slots%Request = c_funloc(request)
    handler%vtbl = c_loc(handler_slots)
    record = DLLInitializationData(1_c_int32_t, c_loc(sink), c_loc(handler), c_null_ptr)
  end function attach_host_objects

  subroutine print_line(self, text) bind(C)
    type(c_ptr), value :: self
    character(kind=c_char), intent(in) :: text(*)
    integer :: n
    n = 0
    do while (text(n + 1) /= c_null_char)
      n = n + 1
    end do
    print '(2a)', '  module: ', transfer(text(1:n), repeat(' ', n))
  end subroutine print_line

  subroutine end_message(self, severity) bind(C)
    type(c_ptr), value :: self
    integer(c_int32_t), value :: severity
    if (severity == LP_SEVERITY_ERROR) errors_reported = errors_reported + 1
  end subroutine end_message

  function request(self, code, integer_value, real_value, text) result(answered) bind(C)
    type(c_ptr), value :: self
    integer(c_int32_t), value :: code
    integer(c_int32_t), intent(inout) :: integer_value
    real(c_double), intent(inout) :: real_value
    type(c_ptr), intent(inout) :: text
    integer(c_int32_t) :: answered
    answered = LP_OPTION_ANSWERED
    select case (code)
    case (LP_OPTION_PROCEDURE_TEARING)
      integer_value = LP_TEARING_UPDATE
    case (LP_OPTION_TEAR_UPDATE)
      integer_value = LP_TEAR_UPDATE_DIRECT
    case (LP_OPTION_INTEGRATION_METHOD)
      integer_value = LP_INTEGRATION_IMPLICIT_EULER
    case (LP_OPTION_SOLUTION_MODE)
      integer_value = 0_c_int32_t        ! not LP_SOLUTION_MODE_NO_RELAXATION
    case (LP_OPTION_TIME)
      real_value = 0.0_c_double          ! 0 selects the initial tolerances
    case (LP_OPTION_RELATIVE_TOLERANCE_INITIAL, LP_OPTION_ABSOLUTE_TOLERANCE_INITIAL, &
          LP_OPTION_RELATIVE_TOLERANCE, LP_OPTION_ABSOLUTE_TOLERANCE)
      real_value = 1.0e-5_c_double
    case default
      answered = LP_OPTION_NOT_ANSWERED
    end select
  end function request

end module fortran_host_objects

! The platform's property contexts (thermoplatform/context.h).
module fortran_host_platform
  use, intrinsic :: iso_c_binding
  implicit none
  private
  public :: open_context, tp_context_close

  integer(c_int64_t), parameter :: TP_OK = 1_c_int64_t

  type, bind(C) :: TpContextSpec
    type(c_ptr) :: component_ids      ! c_loc of an array of NUL-terminated ids
    integer(c_int64_t) :: component_count
    type(c_ptr) :: property_method
    type(c_ptr) :: free_water_method
    type(c_ptr) :: component_flags
  end type TpContextSpec

  interface
    function tp_context_open(definition, call_record, message, message_size) result(code) bind(C)
      import :: c_char, c_int64_t, c_size_t, TpContextSpec
      type(TpContextSpec), intent(in) :: definition
      integer(c_int64_t), intent(inout) :: call_record
      character(kind=c_char), intent(inout) :: message(*)
      integer(c_size_t), value :: message_size
      integer(c_int64_t) :: code
    end function tp_context_open
    function tp_context_close(call_record) result(code) bind(C)
      import :: c_int64_t
      integer(c_int64_t), value :: call_record
      integer(c_int64_t) :: code
    end function tp_context_close
  end interface

  character(len=8, kind=c_char), target, save :: ids(3) = &
      [character(len=8) :: 'METHANE' // c_null_char, 'PROPANE' // c_null_char, 'HEXANE' // c_null_char]
  character(len=9, kind=c_char), target, save :: method = 'PENG-ROB' // c_null_char
  type(c_ptr), target, save :: id_addresses(3)

contains

  ! Opens the context of the three components under PENG-ROB; false (after printing why) when
  ! the platform refuses it.
  logical function open_context(record)
    integer(c_int64_t), intent(out) :: record
    type(TpContextSpec) :: definition
    character(kind=c_char) :: why(256)
    integer :: k
    do k = 1, size(ids)
      id_addresses(k) = c_loc(ids(k))
    end do
    definition = TpContextSpec(c_loc(id_addresses), size(ids, kind=c_int64_t), c_loc(method), c_null_ptr, &
                               c_null_ptr)
    record = 0
    why = c_null_char
    open_context = tp_context_open(definition, record, why, size(why, kind=c_size_t)) == TP_OK
    if (.not. open_context) print '(a, 256a)', 'tp_context_open refused: ', pack(why, why /= c_null_char)
  end function open_context

end module fortran_host_platform

program fortran_host
  use, intrinsic :: iso_c_binding
  use localprops
  use fortran_host_objects
  use fortran_host_platform
  implicit none

  integer, parameter :: n = 3
  integer(c_int64_t), parameter :: one_phase = 1_c_int64_t   ! the first (only) liquid
  real(c_double), parameter :: derivative_tolerance = 1.0e-6_c_double
  character(len=40), parameter :: names(n) = [character(len=40) :: 'METHANE', 'PROPANE', 'HEXANE']

  integer(c_int64_t) :: record
  ! pFlash2_par: inputs T, P, x(3), y(3), L, then K(3), HL, HV, rhoL, rhoV, MWL, MWV (written with
  ! the fresh models' values) and the relaxation switch (an integer in its slot).
  real(c_double) :: flash_in(19), state(5), dataset
  real(c_double) :: K(n), dK(n, 4), K_plus(n), K_minus(n), r, dr(9), r_plus, r_minus, unused(9)
  real(c_double) :: T, P, h, expected
  logical :: ok
  integer :: i, failures
  type(DLLInitializationData) :: init

  failures = 0
  init = attach_host_objects()
  if (WXInitialize(init) /= 1) error stop 'handshake refused'
  if (.not. open_context(record)) error stop 'no property context'

  ! A two-phase state: 20 C, 20 bar, half liquid, with guesses of both compositions.
  flash_in = 0
  flash_in(1:9) = [20.0_c_double, 20.0_c_double, 0.05_c_double, 0.35_c_double, 0.60_c_double, &
                   0.75_c_double, 0.22_c_double, 0.03_c_double, 0.5_c_double]
  flash_in(19) = transfer(0_c_int64_t, 0.0_c_double)   ! no K-value relaxation
  state = 0
  dataset = flash2(LP_ICALL_PRECALL)
  print '(a, f5.1)', 'precall: data set ', dataset
  dataset = flash2(LP_ICALL_NORMAL)
  print '(a, f5.1, a, 3f9.4)', 'first call: data set ', dataset, ', fresh K =', flash_in(10:12)
  if (.not. (dataset >= 1)) call fail('pFlash2_par gave no data set')

  ! pKValues with its derivatives against central differences in T and P.
  T = flash_in(1)
  P = flash_in(2)
  call k_values(T, P, LP_MODE_VALUES_AND_DERIVATIVES, K, dK)
  print '(a, 3f9.4)', 'pKValues: K =', K
  h = 1.0e-3_c_double
  call k_values(T + h, P, LP_MODE_VALUES, K_plus, dK)
  call k_values(T - h, P, LP_MODE_VALUES, K_minus, dK)
  call check_column('dK/dT', (K_plus - K_minus) / (2 * h), T, P, 1)
  h = 1.0e-4_c_double * P
  call k_values(T, P + h, LP_MODE_VALUES, K_plus, dK)
  call k_values(T, P - h, LP_MODE_VALUES, K_minus, dK)
  call check_column('dK/dP', (K_plus - K_minus) / (2 * h), T, P, 2)

  ! pyKx of each component at the fitted state: r = y/K - (1+s) E x for K >= 1, y - (1+s) E K x
  ! below, with K from the same data set; dr/dT and dr/dP against central differences.
  do i = 1, n
    call stage_residual(flash_in(5 + i), flash_in(2 + i), names(i), T, P, r, dr)
    if (K(i) >= 1) then
      expected = flash_in(5 + i) / K(i) - flash_in(2 + i)
    else
      expected = flash_in(5 + i) - K(i) * flash_in(2 + i)
    end if
    print '(3a, es12.4)', 'pyKx ', trim(names(i)), ': r =', r
    if (abs(r - expected) > 1.0e-12_c_double * max(1.0_c_double, abs(expected))) call fail('pyKx residual')
    h = 1.0e-3_c_double
    call stage_residual(flash_in(5 + i), flash_in(2 + i), names(i), T + h, P, r_plus, unused)
    call stage_residual(flash_in(5 + i), flash_in(2 + i), names(i), T - h, P, r_minus, unused)
    call check_derivative('dr/dT', i, dr(5), (r_plus - r_minus) / (2 * h))
    h = 1.0e-4_c_double * P
    call stage_residual(flash_in(5 + i), flash_in(2 + i), names(i), T, P + h, r_plus, unused)
    call stage_residual(flash_in(5 + i), flash_in(2 + i), names(i), T, P - h, r_minus, unused)
    call check_derivative('dr/dP', i, dr(6), (r_plus - r_minus) / (2 * h))
  end do

  dataset = flash2(LP_ICALL_RELEASE)
  print '(a)', 'released all data sets'
  ok = tp_context_close(record) == 1
  if (.not. ok) call fail('tp_context_close')
  if (errors_reported > 0) call fail('the module reported an error')
  if (failures > 0) then
    print '(a)', 'fortran host: FAILED'
    stop 1
  end if
  print '(a)', 'fortran host: ok'

contains

  subroutine fail(what)
    character(len=*), intent(in) :: what
    print '(2a)', 'FAILED: ', what
    failures = failures + 1
  end subroutine fail

  ! One pFlash2_par call; returns its data-set number.
  function flash2(icall) result(number)
    integer(c_int64_t), intent(in) :: icall
    real(c_double) :: number
    integer(c_int64_t), parameter :: sizes(3) = [3, 3, 3]
    integer(c_int64_t), parameter :: offsets(13) = [1, 2, 3, 6, 9, 10, 13, 14, 15, 16, 17, 18, 19]
    integer(c_int64_t), parameter :: out_sizes(1) = [0], out_offsets(1) = [1], zero = 0
    integer(c_int64_t) :: status
    real(c_double) :: out(1), no_derivatives(1)
    status = LP_STATUS_OK
    out(1) = dataset
    call LM55IF_GPL2PF(flash_in, sizes, out, out_sizes, offsets, out_offsets, status, record, state, zero, &
                       no_derivatives, zero, zero, icall)
    if (status == LP_STATUS_FAILED) call fail('pFlash2_par')
    number = out(1)
  end function flash2

  ! pKValues at (T, P) of the data set: K and, when the mode asks, dK(:, column) by T, P, data
  ! set and phase.
  subroutine k_values(T, P, mode, K, dK)
    real(c_double), intent(in) :: T, P
    integer(c_int64_t), intent(in) :: mode
    real(c_double), intent(out) :: K(n)
    real(c_double), intent(inout) :: dK(n, 4)
    integer(c_int64_t), parameter :: sizes(1) = [n], offsets(4) = [1, 2, 3, 4], out_offsets(1) = [1]
    integer(c_int64_t), parameter :: ld = n, zero = 0
    integer(c_int64_t) :: status
    real(c_double) :: in(4), no_state(1)
    in = [T, P, dataset, transfer(one_phase, 0.0_c_double)]
    status = LP_STATUS_OK
    call LM55IF_GPP0KX(in, sizes, K, sizes, offsets, out_offsets, status, record, no_state, zero, dK, ld, &
                       zero, mode)
    if (status == LP_STATUS_FAILED) call fail('pKValues')
  end subroutine k_values

  ! One column of pKValues' derivatives at (T, P), asked in the derivatives-only mode.
  subroutine check_column(what, differences, T, P, column)
    character(len=*), intent(in) :: what
    real(c_double), intent(in) :: differences(n), T, P
    integer, intent(in) :: column
    integer :: i
    call k_values(T, P, LP_MODE_DERIVATIVES, K_plus, dK)
    do i = 1, n
      call check_derivative(what, i, dK(i, column), differences(i))
    end do
  end subroutine check_column

  subroutine check_derivative(what, component, analytic, numeric)
    character(len=*), intent(in) :: what
    integer, intent(in) :: component
    real(c_double), intent(in) :: analytic, numeric
    print '(2a, i2, 2(a, es14.6))', what, ' component', component, ': analytic', analytic, &
        ', central difference', numeric
    if (abs(analytic - numeric) > derivative_tolerance * max(abs(numeric), 1.0e-12_c_double)) call fail(what)
  end subroutine check_derivative

  ! pyKx (SPYKXL) of one component at (T, P) with E = 1 and s = 0: its residual r and the
  ! derivative row.
  subroutine stage_residual(y, x, id, T, P, r, dr)
    real(c_double), intent(in) :: y, x, T, P
    character(len=40), intent(in) :: id
    real(c_double), intent(out) :: r, dr(9)
    ! y, x, E, s, T, P, the identifier in five slots, the data set, the liquid phase.
    integer(c_int64_t), parameter :: offsets(9) = [1, 2, 3, 4, 5, 6, 7, 12, 13], out_offsets(1) = [1]
    integer(c_int64_t), parameter :: ld = 1, zero = 0, no_sizes(1) = [0]
    integer(c_int64_t) :: status
    real(c_double) :: in(13), out(1), no_state(1)
    in(1:6) = [y, x, 1.0_c_double, 0.0_c_double, T, P]
    in(7:11) = transfer(id, in(7:11))
    in(12) = dataset
    in(13) = transfer(one_phase, 0.0_c_double)
    status = LP_STATUS_OK
    out = 0
    call LM55IF_SPYKXL(in, no_sizes, out, no_sizes, offsets, out_offsets, status, record, no_state, zero, dr, &
                       ld, zero, LP_MODE_VALUES_AND_DERIVATIVES)
    if (status == LP_STATUS_FAILED) call fail('pyKx')
    r = out(1)
  end subroutine stage_residual

end program fortran_host
